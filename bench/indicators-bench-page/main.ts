// Times the indicator engine in the browser on 100'000 daily candles: all catalogue types with
// their defaults (each run on fresh candles, so nothing is shared from an earlier run), and one
// 200-period indicator alone, as when the user adds or changes it.
import { randomWalk } from '../../ui/charts/chart/test-page/fixtures';
import { indicatorCatalog, newIndicator } from '../../ui/charts/indicators/catalog';
import { computeIndicator } from '../../ui/charts/indicators/compute';
import type { Candle } from '../../ui/charts/market-types';

const COUNT = 100_000;
const base = randomWalk(COUNT, { start: Date.UTC(1750, 0, 1), drift: 0.0005 });
const options = { intraday: false, scripts: {} };

/** A copy of the candles, so the engine's per-list conversion is part of what is timed. */
const fresh = (): Candle[] => base.slice();

function allTypes(): { total: number; each: Record<string, number> } {
  const candles = fresh();
  const each: Record<string, number> = {};
  const t0 = performance.now();
  indicatorCatalog.forEach((t, k) => {
    const s = performance.now();
    computeIndicator(newIndicator(t.type), candles, k, options);
    each[t.type] = performance.now() - s;
  });
  return { total: performance.now() - t0, each };
}

function one(type: string, params: number[]): number {
  const candles = fresh();
  // The candles are already converted when the user adds an indicator to a shown chart.
  computeIndicator(newIndicator('vol'), candles, 0, options);
  const s = performance.now();
  computeIndicator({ ...newIndicator(type), params }, candles, 0, options);
  return performance.now() - s;
}

declare global {
  interface Window {
    indicatorBench: { allTypes: typeof allTypes; one: typeof one };
  }
}
window.indicatorBench = { allTypes, one };
