// The chart settings kept in the document: the indicator list every panel shares, the charts
// page's layout and its four panes. Stored values are read defensively, since an old or edited
// document may hold anything under these keys.
import type { Settings } from '../core/types';
import { intervalChoices, rangeChoices } from './market-data';
import type { ChartMode, IndicatorInstance } from './chart/types';

export const chartTypes: readonly { readonly value: ChartMode; readonly label: string }[] = [
  { value: 'candle', label: 'Kerzen' },
  { value: 'hollow', label: 'Hohle Kerzen' },
  { value: 'bar', label: 'Balken' },
  { value: 'heikin', label: 'Heikin-Ashi' },
  { value: 'line', label: 'Linie' },
  { value: 'area', label: 'Fläche' },
];

export type ChartLayout = '1' | '2h' | '2v' | '3' | '4';

export interface LayoutInfo {
  readonly value: ChartLayout;
  readonly label: string;
  readonly charts: number;
  readonly columns: number;
  readonly height: number;
}

export const chartLayouts: readonly LayoutInfo[] = [
  { value: '1', label: '1', charts: 1, columns: 1, height: 540 },
  { value: '2h', label: '2 ▯▯', charts: 2, columns: 2, height: 420 },
  { value: '2v', label: '2 ▭', charts: 2, columns: 1, height: 300 },
  { value: '3', label: '3', charts: 3, columns: 3, height: 420 },
  { value: '4', label: '4', charts: 4, columns: 2, height: 300 },
];

export function readChartLayout(settings: Settings): LayoutInfo {
  return chartLayouts.find((l) => l.value === settings.chartLayout) ?? chartLayouts[0];
}

export interface ChartPane {
  readonly symbol: string;
  readonly interval: string;
  readonly range: string;
}

const PANE_DEFAULT_SYMBOLS = ['NVDA.US', 'BTC-USD.CC', 'XAUUSD.FOREX'];
const intervals = new Set(intervalChoices.map((c) => c.value));
const ranges = new Set(rangeChoices.map((c) => c.value));

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/**
 * Always four panes: the stored ones where they are sound, the defaults elsewhere (the first pane
 * shows the application's current symbol, the others Nvidia, Bitcoin and gold, daily over a year).
 */
export function readChartPanes(settings: Settings, currentSymbol: string): readonly ChartPane[] {
  const stored = Array.isArray(settings.chartPanes) ? (settings.chartPanes as unknown[]) : [];
  return [currentSymbol, ...PANE_DEFAULT_SYMBOLS].map((fallback, i) => {
    const s = stored[i];
    const r = isRecord(s) ? s : {};
    return {
      symbol: typeof r.symbol === 'string' && r.symbol.trim() !== '' ? r.symbol : fallback,
      interval: typeof r.interval === 'string' && intervals.has(r.interval) ? r.interval : '1d',
      range: typeof r.range === 'string' && ranges.has(r.range) ? r.range : '1y',
    };
  });
}

export function withPane(panes: readonly ChartPane[], index: number, change: Partial<ChartPane>): readonly ChartPane[] {
  return panes.map((p, i) => (i === index ? { ...p, ...change } : p));
}

function isInstance(v: unknown): v is IndicatorInstance {
  return (
    isRecord(v) &&
    typeof v.id === 'string' &&
    typeof v.type === 'string' &&
    Array.isArray(v.params) &&
    v.params.every((p) => typeof p === 'number' && Number.isFinite(p)) &&
    (v.scriptId === undefined || typeof v.scriptId === 'string')
  );
}

/** The shared indicator list; the default list while nothing has been stored. */
export function readChartIndicators(stored: Settings['chartIndicators'], defaults: () => readonly IndicatorInstance[]): readonly IndicatorInstance[] {
  if (!Array.isArray(stored)) return defaults();
  return (stored as unknown[]).filter(isInstance);
}


/** Last close / first close − 1, when there are at least two candles and the first is not 0. */
export function performance(candles: readonly { readonly c: number }[]): number | undefined {
  if (candles.length < 2) return undefined;
  const first = candles[0].c;
  const last = candles[candles.length - 1].c;
  if (!Number.isFinite(first) || !Number.isFinite(last) || first === 0) return undefined;
  return last / first - 1;
}
