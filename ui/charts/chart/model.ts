// The chart's model: data prepared once per input change, and the geometry of one frame (scales,
// visible bars, pixel mappings). Nothing here knows the canvas it is drawn on.
import type { Candle } from '../market-types';
import { alignComparison } from './compare';
import { heikinAshi } from './heikin-ashi';
import { isIntraday } from './formats';
import { rangeMinMax } from './lod';
import { readValues, toNumeric } from './numeric';
import { layout } from './theme';
import { barSpacing, timeToIndex } from './time-index';
import type {
  ChartMode,
  ChartView,
  CompareSeries,
  IndicatorOutput,
  Pane,
  TimeMarker,
} from './types';
import { barWindow, viewSpan } from './viewport';

export interface Bars {
  readonly t: Float64Array;
  readonly o: Float64Array;
  readonly h: Float64Array;
  readonly l: Float64Array;
  readonly c: Float64Array;
  /** Volume, 0 where missing. */
  readonly v: Float64Array;
}

const barsCache = new WeakMap<readonly Candle[], Bars>();

/** The candles as typed arrays, converted once per candle list (the chart and every indicator share them). */
export function toBars(candles: readonly Candle[]): Bars {
  const cached = barsCache.get(candles);
  if (cached) return cached;
  const n = candles.length;
  const t = new Float64Array(n);
  const o = new Float64Array(n);
  const h = new Float64Array(n);
  const l = new Float64Array(n);
  const c = new Float64Array(n);
  const v = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    const k = candles[i];
    t[i] = k.t;
    o[i] = k.o;
    h[i] = k.h;
    l[i] = k.l;
    c[i] = k.c;
    const vol = k.v;
    v[i] = typeof vol === 'number' && Number.isFinite(vol) ? vol : 0;
  }
  const bars = { t, o, h, l, c, v };
  barsCache.set(candles, bars);
  return bars;
}

export interface PreparedOverlay {
  readonly s: Float64Array;
  readonly color: string;
  readonly width: number;
  readonly dash: boolean;
  readonly dots: boolean;
}

export interface PreparedBand {
  readonly upper: Float64Array;
  readonly lower: Float64Array;
  readonly color: string;
}

export interface PreparedPane {
  readonly pane: Pane;
  readonly lines: readonly Float64Array[];
  readonly hist: Float64Array | null;
}

export interface PreparedCompare {
  readonly label: string;
  readonly color: string;
  readonly values: Float64Array;
}

export interface PreparedMarker {
  readonly i: number;
  readonly side: 'buy' | 'sell';
}

/** What the chart keeps between frames; rebuilt only when its inputs change. */
export interface Prepared {
  readonly count: number;
  readonly intraday: boolean;
  readonly interval: string | undefined;
  readonly mode: ChartMode;
  /** Average bar spacing in milliseconds. */
  readonly spacing: number;
  /** The candles as given (volume, legend and magnet always read these). */
  readonly raw: Bars;
  /** Heikin-Ashi bars in that mode, else the same arrays as raw. */
  readonly display: Bars;
  readonly outputs: readonly IndicatorOutput[];
  readonly overlays: readonly PreparedOverlay[];
  readonly bands: readonly PreparedBand[];
  readonly panes: readonly PreparedPane[];
  readonly volume: boolean;
  readonly markers: readonly PreparedMarker[];
  readonly compare: readonly PreparedCompare[];
  readonly compareMode: boolean;
}

export interface PrepareInput {
  readonly candles: readonly Candle[];
  readonly interval?: string;
  readonly mode?: ChartMode;
  readonly outputs: readonly IndicatorOutput[];
  readonly compare?: readonly CompareSeries[];
  readonly markers?: readonly TimeMarker[];
}

export function prepareBase(candles: readonly Candle[], mode: ChartMode): { raw: Bars; display: Bars } {
  const raw = toBars(candles);
  return { raw, display: mode === 'heikin' ? toBars(heikinAshi(candles)) : raw };
}

export function prepareChart(input: PrepareInput, base?: { raw: Bars; display: Bars }): Prepared {
  const { candles, outputs } = input;
  const mode = input.mode ?? 'candle';
  const n = candles.length;
  const intraday = isIntraday(input.interval);
  const { raw, display } = base ?? prepareBase(candles, mode);
  const spacing = barSpacing(raw.t);
  const overlays: PreparedOverlay[] = [];
  const bands: PreparedBand[] = [];
  const panes: PreparedPane[] = [];
  let volume = false;
  for (const out of outputs) {
    for (const o of out.overlays) {
      overlays.push({ s: toNumeric(o.s, n), color: o.color, width: o.width ?? 1.2, dash: !!o.dash, dots: !!o.dots });
    }
    for (const b of out.bands) bands.push({ upper: toNumeric(b.upper, n), lower: toNumeric(b.lower, n), color: b.color });
    for (const p of out.panes) {
      panes.push({ pane: p, lines: p.lines.map((l) => toNumeric(l.s, n)), hist: p.hist ? toNumeric(p.hist, n) : null });
    }
    if (out.volume) volume = true;
  }
  const markers: PreparedMarker[] = [];
  for (const m of input.markers ?? []) markers.push({ i: Math.round(timeToIndex(raw.t, spacing, m.t)), side: m.side });
  for (const out of outputs) for (const m of out.markers) markers.push({ i: m.i, side: m.side });
  const compare = (input.compare ?? []).map((s) => ({
    label: s.label ?? s.symbol,
    color: s.color,
    values: toNumeric(alignComparison(candles, s.candles, intraday), n),
  }));
  return {
    count: n,
    intraday,
    interval: input.interval,
    mode,
    spacing,
    raw,
    display,
    outputs,
    overlays,
    bands,
    panes,
    volume,
    markers,
    compare,
    compareMode: compare.length > 0,
  };
}

/** Mapping of one pane's values to y, in canvas pixels. */
export interface PaneScale {
  readonly top: number;
  readonly lo: number;
  readonly hi: number;
  y(v: number): number;
}

export interface Frame {
  /** Canvas size in CSS pixels. */
  readonly width: number;
  readonly canvasHeight: number;
  /** Plot width (left of the price axis) and price-area height (without the time axis). */
  readonly W: number;
  readonly B: number;
  readonly start: number;
  readonly end: number;
  readonly bw: number;
  readonly i0: number;
  readonly i1: number;
  /** Visible value range after padding, in scale units (logarithms in log mode, ratios in compare mode). */
  readonly lo: number;
  readonly hi: number;
  readonly log: boolean;
  readonly compareMode: boolean;
  /** Close of bar i0 (1 when 0 or missing): the zero of the main series in compare mode. */
  readonly base: number;
  /** Per comparison series its first value between i0 and i1, NaN when none. */
  readonly cBase: readonly number[];
  readonly panes: readonly PaneScale[];
  /** Top of the time axis. */
  readonly timeAxisTop: number;
  /** Value in data units (prices, or ratios in compare mode) to y. */
  y(value: number): number;
  /** y to value in data units. */
  valueAt(y: number): number;
  x(index: number): number;
}

export interface FrameSize {
  readonly width: number;
  /** Height of the price area including the time axis. */
  readonly height: number;
}

function paneScale(p: PreparedPane, top: number, i0: number, i1: number): PaneScale {
  let min = Infinity;
  let max = -Infinity;
  const take = (a: Float64Array) => {
    for (let i = i0; i <= i1; i++) {
      const v = a[i];
      if (v < min) min = v;
      if (v > max) max = v;
    }
  };
  for (const l of p.lines) take(l);
  if (p.hist) take(p.hist);
  for (const v of p.pane.levels) {
    if (Number.isFinite(v)) {
      if (v < min) min = v;
      if (v > max) max = v;
    }
  }
  if (!(min <= max)) {
    min = -1;
    max = 1;
  }
  const range = p.pane.range;
  if (Array.isArray(range)) {
    min = range[0];
    max = range[1];
  } else if (range === 'sym') {
    const m = Math.max(Math.abs(min), Math.abs(max)) || 1;
    min = -m;
    max = m;
  } else {
    const pad = max > min ? (max - min) * 0.1 : 1;
    min -= pad;
    max += pad;
  }
  const lo = min;
  const hi = max;
  const y0 = top + 18;
  const h = 96 - 18;
  return { top, lo, hi, y: (v) => y0 + ((hi - v) / (hi - lo || 1)) * h };
}

/**
 * Makes the series' values a frame reads readable: the visible bars, and the last bar, whose
 * values the legend and pane headers show without a mouse position.
 */
function readWindow(p: Prepared, i0: number, i1: number): void {
  const last = p.count - 1;
  const read = (a: Float64Array) => {
    readValues(a, i0, i1);
    readValues(a, last, last);
  };
  for (const o of p.overlays) read(o.s);
  for (const b of p.bands) {
    read(b.upper);
    read(b.lower);
  }
  for (const pp of p.panes) {
    pp.lines.forEach(read);
    if (pp.hist) read(pp.hist);
  }
  for (const c of p.compare) read(c.values);
}

export function frameLayout(
  p: Prepared,
  view: ChartView,
  size: FrameSize,
  options: { readonly log?: boolean } = {},
): Frame {
  const width = size.width;
  const W = Math.max(layout.minPlotWidth, width - layout.axisWidth);
  const B = size.height - layout.timeAxisHeight;
  const canvasHeight = size.height + layout.paneHeight * p.panes.length;
  const { bw, i0, i1 } = barWindow(view, W, p.count);
  readWindow(p, i0, i1);
  const compareMode = p.compareMode;
  const log = !!options.log && !compareMode;
  const d = p.display;
  const baseClose = i0 < p.count ? d.c[i0] : NaN;
  const base = baseClose && Number.isFinite(baseClose) ? baseClose : 1;
  const cBase = p.compare.map((s) => {
    for (let i = i0; i <= i1; i++) if (Number.isFinite(s.values[i])) return s.values[i];
    return NaN;
  });

  let min = Infinity;
  let max = -Infinity;
  const acc = { min: Infinity, max: -Infinity };
  const reset = () => {
    acc.min = Infinity;
    acc.max = -Infinity;
  };
  // A linear map v·k − off of the visible range of a series.
  const take = (k: number, off: number) => {
    if (!(acc.min <= acc.max)) return;
    const a = acc.min * k - off;
    const b = acc.max * k - off;
    min = Math.min(min, a, b);
    max = Math.max(max, a, b);
  };
  if (i0 <= i1) {
    if (compareMode || p.mode === 'line' || p.mode === 'area') {
      rangeMinMax(d.c, i0, i1, acc);
      if (compareMode) take(1 / base, 1);
      else take(1, 0);
    } else {
      rangeMinMax(d.l, i0, i1, acc);
      if (acc.min < min) min = acc.min;
      reset();
      rangeMinMax(d.h, i0, i1, acc);
      if (acc.max > max) max = acc.max;
    }
    if (compareMode) {
      p.compare.forEach((s, j) => {
        const cb = cBase[j];
        if (!Number.isFinite(cb) || cb === 0) return;
        reset();
        rangeMinMax(s.values, i0, i1, acc);
        take(1 / cb, 1);
      });
    } else {
      for (const o of p.overlays) {
        reset();
        rangeMinMax(o.s, i0, i1, acc);
        take(1, 0);
      }
    }
  }
  if (!(Number.isFinite(min) && Number.isFinite(max))) {
    const last = p.count > 0 ? d.c[p.count - 1] : NaN;
    if (Number.isFinite(last)) {
      min = Math.min(0.9 * last, 1.1 * last);
      max = Math.max(0.9 * last, 1.1 * last);
    } else {
      min = 0;
      max = 1;
    }
  }
  const tf = log ? (v: number) => Math.log(Math.max(v, 1e-12)) : (v: number) => v;
  const inv = log ? (u: number) => Math.exp(u) : (u: number) => u;
  min = tf(min);
  max = tf(max);
  const range = max - min;
  const pad = range > 0 ? range * 0.08 : Math.abs(max) * 0.02 || 1;
  const lo = min - pad;
  const hi = max + pad;
  const top = layout.priceTop;
  const h = B - layout.priceBottom - layout.priceTop;
  const start = view.start;
  const panes = p.panes.map((pp, k) => paneScale(pp, B + k * layout.paneHeight, i0, i1));
  return {
    width,
    canvasHeight,
    W,
    B,
    start,
    end: start + viewSpan(view),
    bw,
    i0,
    i1,
    lo,
    hi,
    log,
    compareMode,
    base,
    cBase,
    panes,
    timeAxisTop: canvasHeight - layout.timeAxisHeight,
    y: (v) => top + ((hi - tf(v)) / (hi - lo)) * h,
    valueAt: (y) => inv(hi - ((y - top) / h) * (hi - lo)),
    x: (i) => (i - start + 0.5) * bw,
  };
}
