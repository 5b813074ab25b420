// Times the indicator engine in the browser on 100'000 daily candles: all catalogue types with
// their defaults (each run on fresh candles, so nothing is shared from an earlier run), one
// 200-period indicator alone, as when the user adds or changes it, and the bare cost of new memory
// for as many series as the chart is handed. Like a chart whose candles change, a run may give back
// the outputs of the run before once its own are done (the chart does so once the new ones are on
// screen), so that later runs compute in memory used before; or drop them unreturned, as a closed
// chart does, so that every run takes new memory.
import { randomWalk } from '../../ui/charts/chart/test-page/fixtures';
import { indicatorCatalog, newIndicator } from '../../ui/charts/indicators/catalog';
import { computeIndicator } from '../../ui/charts/indicators/compute';
import { outputSeries, releaseOutput } from '../../ui/charts/chart/series-pool';
import type { IndicatorOutput } from '../../ui/charts/chart/types';
import type { Candle } from '../../ui/charts/market-types';

const COUNT = 100_000;
const base = randomWalk(COUNT, { start: Date.UTC(1750, 0, 1), drift: 0.0005 });
const options = { intraday: false, scripts: {} };

/** A copy of the candles, so the engine's per-list conversion is part of what is timed. */
const fresh = (): Candle[] => base.slice();

/** Outputs on screen until the next run's are: given back then, as the chart does, or dropped. */
let shown: IndicatorOutput[] = [];
function show(outputs: IndicatorOutput[], giveBack = true): void {
  if (giveBack) for (const o of shown) releaseOutput(o);
  shown = outputs;
}

function allTypes(giveBack: boolean): { total: number; each: Record<string, number>; arrays: number } {
  const candles = fresh();
  const each: Record<string, number> = {};
  const outputs: IndicatorOutput[] = [];
  const t0 = performance.now();
  indicatorCatalog.forEach((t, k) => {
    const s = performance.now();
    outputs.push(computeIndicator(newIndicator(t.type), candles, k, options));
    each[t.type] = performance.now() - s;
  });
  const total = performance.now() - t0;
  show(outputs, giveBack);
  // The candle fields (six series) and every distinct series handed to the chart.
  const series = new Set(outputs.flatMap(outputSeries));
  return { total, each, arrays: series.size + 6 };
}

/** The time to take and fill `count` new series of the bench's length: the part no algorithm saves. */
function freshMemory(count: number): number {
  const t0 = performance.now();
  const kept: Float64Array[] = [];
  for (let k = 0; k < count; k++) {
    const a = new Float64Array(COUNT);
    for (let i = 0; i < COUNT; i++) a[i] = NaN;
    kept.push(a);
  }
  return performance.now() - t0;
}

// The candles of a shown chart: already converted when the user adds or changes an indicator.
let shownCandles: Candle[] | undefined;

function one(type: string, params: number[]): number {
  if (!shownCandles) {
    shownCandles = fresh();
    computeIndicator(newIndicator('vol'), shownCandles, 0, options);
  }
  const s = performance.now();
  const output = computeIndicator({ ...newIndicator(type), params }, shownCandles, 0, options);
  const time = performance.now() - s;
  show([output]);
  return time;
}

declare global {
  interface Window {
    indicatorBench: { allTypes: typeof allTypes; one: typeof one; freshMemory: typeof freshMemory };
  }
}
window.indicatorBench = { allTypes, one, freshMemory };
