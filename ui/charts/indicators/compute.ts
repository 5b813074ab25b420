// One indicator instance on the candles, as the output the price chart draws: the series of each
// catalogue type with its warm-up, and the panes, bands and colours it is drawn with.
import type { Candle } from '../market-types';
import type { Band, IndicatorInstance, IndicatorOptions, IndicatorOutput, OverlayLine, Pane, PaneLine, Series } from '../chart/types';
import { findIndicator, indicatorLabel, instanceColor } from './catalog';
import { meanDeviation } from './mean-deviation';
import { scriptIndicator, type ScriptRunner } from './script-indicator';
import {
  atr,
  blank,
  ema,
  highest,
  highestIndex,
  lowest,
  lowestIndex,
  rollingSum,
  rsi,
  sameAtScale,
  sma,
  stdev,
  trueRange,
  wma,
  type Values,
} from './series';

export const GOLD = '#c9b48f';
export const GREY = '#8f8d88';
export const GREEN = '#9db89f';
export const RED = '#c4877a';
export const BLUE = '#8fa3bf';

/** The candle fields as typed arrays; volume 0 where missing. */
export interface Bars {
  readonly count: number;
  readonly t: Values;
  readonly o: Values;
  readonly h: Values;
  readonly l: Values;
  readonly c: Values;
  readonly v: Values;
}

const barsCache = new WeakMap<readonly Candle[], Bars>();

/** The candles as typed arrays, converted once per candle list (every indicator shares them). */
export function toBars(candles: readonly Candle[]): Bars {
  let bars = barsCache.get(candles);
  if (bars) return bars;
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
    v[i] = typeof k.v === 'number' && Number.isFinite(k.v) ? k.v : 0;
  }
  bars = { count: n, t, o, h, l, c, v };
  barsCache.set(candles, bars);
  return bars;
}

/** A computed series as the chart takes it: the typed array itself, ±Infinity turned into gaps. */
export function toSeries(x: Values): Series {
  for (let i = 0; i < x.length; i++) {
    const v = x[i];
    if (v === Infinity || v === -Infinity) x[i] = NaN;
  }
  return x;
}

/**
 * A window length from a parameter as the user typed it: rounded, at least 1, and at most one
 * more than the bar count (any longer window has the same outcome, no value at all, and would
 * only cost memory).
 */
export function lengthOf(params: readonly number[], k: number, fallback: number, count: number): number {
  const v = params[k];
  const p = typeof v === 'number' && Number.isFinite(v) ? v : fallback;
  return Math.min(Math.max(1, Math.round(p)), count + 1);
}

/** A factor parameter; a missing or non-finite one takes the default. */
function factorOf(params: readonly number[], k: number, fallback: number): number {
  const v = params[k];
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback;
}

export function typicalPrice(b: Bars): Values {
  const out = new Float64Array(b.count);
  for (let i = 0; i < b.count; i++) out[i] = (b.h[i] + b.l[i] + b.c[i]) / 3;
  return out;
}

function map2(a: Values, b: Values, f: (x: number, y: number) => number): Values {
  const out = new Float64Array(a.length);
  for (let i = 0; i < a.length; i++) out[i] = f(a[i], b[i]);
  return out;
}

/** The positions before `from` emptied. */
function from(x: Values, start: number): Values {
  x.fill(NaN, 0, Math.min(Math.max(0, start), x.length));
  return x;
}

interface Parts {
  overlays?: OverlayLine[];
  bands?: Band[];
  panes?: Omit<Pane, 'label'>[];
  volume?: boolean;
}

type Computation = (b: Bars, params: readonly number[], color: string, intraday: boolean) => Parts;

const line = (s: Values, color: string, extra: Partial<OverlayLine> = {}): OverlayLine => ({ s: toSeries(s), color, ...extra });
const paneLine = (s: Values, color = GOLD, label?: string): PaneLine =>
  label === undefined ? { s: toSeries(s), color } : { s: toSeries(s), color, label };
const pane = (lines: PaneLine[], range: Pane['range'] = 'auto', levels: number[] = [], extra: Partial<Pane> = {}) => ({
  lines,
  range,
  levels,
  ...extra,
});

function vwap(b: Bars, n: number, intraday: boolean): Values {
  const tp = typicalPrice(b);
  const out = blank(b.count);
  if (intraday) {
    let day = NaN;
    let pv = 0;
    let vol = 0;
    for (let i = 0; i < b.count; i++) {
      const d = Math.floor(b.t[i] / 86_400_000);
      if (d !== day) {
        day = d;
        pv = 0;
        vol = 0;
      }
      pv += tp[i] * b.v[i];
      vol += b.v[i];
      out[i] = vol === 0 ? tp[i] : pv / vol;
    }
    return out;
  }
  const pv = rollingSum(map2(tp, b.v, (p, v) => p * v), n);
  const vol = rollingSum(b.v, n);
  const traded = rollingSum(b.v.map((v) => (v !== 0 ? 1 : 0)), n);
  for (let i = 0; i < b.count; i++) if (traded[i] > 0) out[i] = pv[i] / vol[i];
  return out;
}

function parabolicSar(b: Bars, step: number, maximum: number): Values {
  const { h, l, c, count } = b;
  const out = blank(count);
  if (count < 3) return out;
  // A negative step would push the stop away without end.
  const a = Math.max(0, step);
  const m = Math.max(0, maximum);
  let rising = c[1] >= c[0];
  let sar = rising ? l[0] : h[0];
  let extreme = rising ? h[1] : l[1];
  let factor = a;
  for (let i = 1; i < count; i++) {
    sar += factor * (extreme - sar);
    const back2 = i === 1 ? i - 1 : i - 2;
    if (rising) {
      sar = Math.min(sar, l[i - 1], l[back2]);
      if (l[i] < sar) {
        rising = false;
        sar = extreme;
        extreme = l[i];
        factor = a;
      } else if (h[i] > extreme) {
        extreme = h[i];
        factor = Math.min(factor + a, m);
      }
    } else {
      sar = Math.max(sar, h[i - 1], h[back2]);
      if (h[i] > sar) {
        rising = true;
        sar = extreme;
        extreme = h[i];
        factor = a;
      } else if (l[i] < extreme) {
        extreme = l[i];
        factor = Math.min(factor + a, m);
      }
    }
    out[i] = sar;
  }
  return out;
}

function supertrend(b: Bars, n: number, f: number): { up: Values; down: Values } {
  const { h, l, c, count } = b;
  const range = atr(h, l, c, n);
  const up = blank(count);
  const down = blank(count);
  let started = false;
  let rising = true;
  let upper = 0;
  let lower = 0;
  for (let i = 0; i < count; i++) {
    const a = range[i];
    if (a !== a) continue;
    const mid = (h[i] + l[i]) / 2;
    let u = mid + f * a;
    let lo = mid - f * a;
    if (started) {
      const pc = c[i - 1];
      if (!(u < upper || pc > upper)) u = upper;
      if (!(lo > lower || pc < lower)) lo = lower;
      if (rising && c[i] < lo) rising = false;
      else if (!rising && c[i] > u) rising = true;
    }
    started = true;
    upper = u;
    lower = lo;
    if (rising) up[i] = lo;
    else down[i] = u;
  }
  return { up, down };
}

function midpoint(b: Bars, n: number): Values {
  return map2(highest(b.h, n), lowest(b.l, n), (hi, lo) => (hi + lo) / 2);
}

/** The series moved k bars to the right (positions before k empty). */
function shifted(x: Values, k: number): Values {
  const out = blank(x.length);
  for (let i = k; i < x.length; i++) out[i] = x[i - k];
  return out;
}

function adx(b: Bars, n: number): { adx: Values; plus: Values; minus: Values } {
  const { h, l, count } = b;
  const res = { adx: blank(count), plus: blank(count), minus: blank(count) };
  if (count <= 2 * n) return res;
  const tr = trueRange(b.h, b.l, b.c);
  let sTr = 0;
  let sPlus = 0;
  let sMinus = 0;
  let dxSum = 0;
  let dxCount = 0;
  let avg = 0;
  for (let i = 1; i < count; i++) {
    const upMove = h[i] - h[i - 1];
    const downMove = l[i - 1] - l[i];
    const pdm = upMove > downMove && upMove > 0 ? upMove : 0;
    const mdm = downMove > upMove && downMove > 0 ? downMove : 0;
    if (i <= n) {
      sTr += tr[i];
      sPlus += pdm;
      sMinus += mdm;
    } else {
      sTr = sTr - sTr / n + tr[i];
      sPlus = sPlus - sPlus / n + pdm;
      sMinus = sMinus - sMinus / n + mdm;
    }
    if (i < n) continue;
    const pdi = sTr === 0 ? 0 : (100 * sPlus) / sTr;
    const mdi = sTr === 0 ? 0 : (100 * sMinus) / sTr;
    const dx = pdi + mdi === 0 ? 0 : (100 * Math.abs(pdi - mdi)) / (pdi + mdi);
    res.plus[i] = pdi;
    res.minus[i] = mdi;
    dxCount++;
    if (dxCount < n) dxSum += dx;
    else if (dxCount === n) res.adx[i] = avg = (dxSum + dx) / n;
    else res.adx[i] = avg = (avg * (n - 1) + dx) / n;
  }
  return res;
}

function aroon(b: Bars, n: number): { up: Values; down: Values } {
  const hi = highestIndex(b.h, n + 1);
  const lo = lowestIndex(b.l, n + 1);
  const up = blank(b.count);
  const down = blank(b.count);
  for (let i = n; i < b.count; i++) {
    up[i] = ((n - (i - hi[i])) / n) * 100;
    down[i] = ((n - (i - lo[i])) / n) * 100;
  }
  return { up, down };
}

function stochastic(b: Bars, n: number, d: number): { k: Values; d: Values } {
  const hh = highest(b.h, n);
  const ll = lowest(b.l, n);
  const k = blank(b.count);
  for (let i = n - 1; i < b.count; i++) {
    const range = hh[i] - ll[i];
    k[i] = range === 0 ? 50 : ((b.c[i] - ll[i]) / range) * 100;
  }
  return { k, d: sma(k, d) };
}

function stochRsi(b: Bars, r: number, kLen: number, dLen: number): { k: Values; d: Values } {
  const x = rsi(b.c, r);
  const hi = highest(x, r);
  const lo = lowest(x, r);
  const raw = blank(b.count);
  for (let i = 2 * r; i < b.count; i++) {
    const top = hi[i];
    const bottom = lo[i];
    if (top !== top || bottom !== bottom) continue;
    // RSI values of a flat stretch differ only in their last bits: that is no range.
    raw[i] = sameAtScale(top, bottom) ? 50 : ((x[i] - bottom) / (top - bottom)) * 100;
  }
  const k = sma(raw, kLen);
  return { k, d: sma(k, dLen) };
}

function cci(b: Bars, n: number): Values {
  const tp = typicalPrice(b);
  const mean = sma(tp, n);
  const dev = meanDeviation(tp, mean, n);
  const out = blank(b.count);
  for (let i = n - 1; i < b.count; i++) {
    const m = mean[i];
    const md = dev[i];
    if (m !== m || md !== md) continue;
    out[i] = md <= 1e-9 * Math.abs(m) ? 0 : (tp[i] - m) / (0.015 * md);
  }
  return out;
}

function williams(b: Bars, n: number): Values {
  const hh = highest(b.h, n);
  const ll = lowest(b.l, n);
  const out = blank(b.count);
  for (let i = n - 1; i < b.count; i++) {
    const range = hh[i] - ll[i];
    if (range !== 0) out[i] = ((hh[i] - b.c[i]) / range) * -100;
  }
  return out;
}

function rateOfChange(b: Bars, n: number): Values {
  const out = blank(b.count);
  for (let i = n; i < b.count; i++) {
    const earlier = b.c[i - n];
    if (earlier !== 0) out[i] = ((b.c[i] - earlier) / earlier) * 100;
  }
  return out;
}

function momentum(b: Bars, n: number): Values {
  const out = blank(b.count);
  for (let i = n; i < b.count; i++) out[i] = b.c[i] - b.c[i - n];
  return out;
}

function historicalVolatility(b: Bars, n: number, intraday: boolean): Values {
  const { c, count } = b;
  const r = new Float64Array(count);
  for (let i = 1; i < count; i++) {
    // Only two positive closes have a logarithmic return; anything else leaves a gap.
    r[i] = c[i] > 0 && c[i - 1] > 0 ? Math.log(c[i] / c[i - 1]) : NaN;
  }
  const sd = from(stdev(r, n), n);
  const scale = Math.sqrt(intraday ? 2016 : 252) * 100;
  for (let i = 0; i < count; i++) sd[i] *= scale;
  return sd;
}

function onBalanceVolume(b: Bars): Values {
  const out = new Float64Array(b.count);
  let total = 0;
  for (let i = 1; i < b.count; i++) {
    if (b.c[i] > b.c[i - 1]) total += b.v[i];
    else if (b.c[i] < b.c[i - 1]) total -= b.v[i];
    out[i] = total;
  }
  return out;
}

function moneyFlowIndex(b: Bars, n: number): Values {
  const tp = typicalPrice(b);
  const pos = new Float64Array(b.count);
  const neg = new Float64Array(b.count);
  const negCount = new Float64Array(b.count);
  for (let i = 1; i < b.count; i++) {
    const flow = tp[i] * b.v[i];
    if (tp[i] > tp[i - 1]) pos[i] = flow;
    else if (tp[i] < tp[i - 1]) {
      neg[i] = flow;
      if (flow !== 0) negCount[i] = 1;
    }
  }
  const ps = rollingSum(pos, n);
  const ns = rollingSum(neg, n);
  // Whether any negative flow is in the window, counted exactly instead of read from a running sum.
  const nc = rollingSum(negCount, n);
  const out = blank(b.count);
  for (let i = n; i < b.count; i++) out[i] = nc[i] === 0 ? 100 : 100 - 100 / (1 + ps[i] / ns[i]);
  return out;
}

function chaikinMoneyFlow(b: Bars, n: number): Values {
  const { h, l, c, v, count } = b;
  const mf = new Float64Array(count);
  const traded = new Float64Array(count);
  for (let i = 0; i < count; i++) {
    const range = h[i] - l[i];
    mf[i] = range === 0 ? 0 : ((c[i] - l[i] - (h[i] - c[i])) / range) * v[i];
    traded[i] = v[i] !== 0 ? 1 : 0;
  }
  const mfs = rollingSum(mf, n);
  const vs = rollingSum(v, n);
  const tc = rollingSum(traded, n);
  const out = blank(count);
  for (let i = n - 1; i < count; i++) out[i] = tc[i] === 0 ? 0 : mfs[i] / vs[i];
  return out;
}

const computations: Readonly<Record<string, Computation>> = {
  sma: (b, p, color) => ({ overlays: [line(sma(b.c, lengthOf(p, 0, 50, b.count)), color)] }),
  ema: (b, p, color) => ({ overlays: [line(ema(b.c, lengthOf(p, 0, 20, b.count)), color)] }),
  wma: (b, p, color) => ({ overlays: [line(wma(b.c, lengthOf(p, 0, 20, b.count)), color)] }),
  vwap: (b, p, color, intraday) => ({ overlays: [line(vwap(b, lengthOf(p, 0, 20, b.count), intraday), color, { width: 1.4 })] }),
  psar: (b, p, color) => ({
    overlays: [line(parabolicSar(b, factorOf(p, 0, 0.02), factorOf(p, 1, 0.2)), color, { dots: true })],
  }),
  supertrend: (b, p) => {
    const s = supertrend(b, lengthOf(p, 0, 10, b.count), factorOf(p, 1, 3));
    return { overlays: [line(s.up, GREEN, { width: 1.5 }), line(s.down, RED, { width: 1.5 })] };
  },
  ichimoku: (b, p) => {
    const tenkan = midpoint(b, lengthOf(p, 0, 9, b.count));
    const kijun = midpoint(b, lengthOf(p, 1, 26, b.count));
    // The cloud is drawn 26 bars ahead whatever the lengths.
    const spanA = toSeries(shifted(map2(tenkan, kijun, (x, y) => (x + y) / 2), 26));
    const spanB = toSeries(shifted(midpoint(b, lengthOf(p, 2, 52, b.count)), 26));
    const chikou = blank(b.count);
    for (let i = 0; i + 26 < b.count; i++) chikou[i] = b.c[i + 26];
    return {
      bands: [{ upper: spanA, lower: spanB, color: 'rgba(143,163,191,0.10)' }],
      overlays: [
        line(tenkan, '#e0cfae'),
        line(kijun, '#8fa3bf'),
        { s: spanA, color: 'rgba(157,184,159,0.6)', width: 0.8 },
        { s: spanB, color: 'rgba(196,135,122,0.6)', width: 0.8 },
        line(chikou, 'rgba(178,148,184,0.7)', { width: 0.8 }),
      ],
    };
  },
  pivots: (b) => {
    const pp = blank(b.count);
    const r1 = blank(b.count);
    const s1 = blank(b.count);
    for (let i = 1; i < b.count; i++) {
      const p = (b.h[i - 1] + b.l[i - 1] + b.c[i - 1]) / 3;
      pp[i] = p;
      r1[i] = 2 * p - b.l[i - 1];
      s1[i] = 2 * p - b.h[i - 1];
    }
    return { overlays: [line(pp, GREY, { dash: true }), line(r1, RED, { dash: true }), line(s1, GREEN, { dash: true })] };
  },
  adx: (b, p) => {
    const r = adx(b, lengthOf(p, 0, 14, b.count));
    return { panes: [pane([paneLine(r.adx, GOLD, 'ADX'), paneLine(r.plus, GREEN, '+DI'), paneLine(r.minus, RED, '−DI')], [0, 60], [20])] };
  },
  aroon: (b, p) => {
    const r = aroon(b, lengthOf(p, 0, 25, b.count));
    return { panes: [pane([paneLine(r.up, GREEN, 'Up'), paneLine(r.down, RED, 'Down')], [0, 100], [30, 70])] };
  },
  rsi: (b, p) => ({ panes: [pane([paneLine(rsi(b.c, lengthOf(p, 0, 14, b.count)))], [0, 100], [30, 70])] }),
  macd: (b, p) => {
    const fast = ema(b.c, lengthOf(p, 0, 12, b.count));
    const slow = ema(b.c, lengthOf(p, 1, 26, b.count));
    const macdLine = map2(fast, slow, (x, y) => x - y);
    const signal = ema(macdLine, lengthOf(p, 2, 9, b.count));
    const hist = map2(macdLine, signal, (x, y) => x - y);
    return {
      panes: [pane([paneLine(macdLine, '#e0cfae', 'MACD'), paneLine(signal, GREY, 'Signal')], 'sym', [0], { hist: toSeries(hist) })],
    };
  },
  stoch: (b, p) => {
    const r = stochastic(b, lengthOf(p, 0, 14, b.count), lengthOf(p, 1, 3, b.count));
    return { panes: [pane([paneLine(r.k, GOLD, '%K'), paneLine(r.d, BLUE, '%D')], [0, 100], [20, 80])] };
  },
  stochrsi: (b, p) => {
    const r = stochRsi(b, lengthOf(p, 0, 14, b.count), lengthOf(p, 1, 3, b.count), lengthOf(p, 2, 3, b.count));
    return { panes: [pane([paneLine(r.k, GOLD, '%K'), paneLine(r.d, BLUE, '%D')], [0, 100], [20, 80])] };
  },
  cci: (b, p) => ({ panes: [pane([paneLine(cci(b, lengthOf(p, 0, 20, b.count)))], 'auto', [-100, 100])] }),
  willr: (b, p) => ({ panes: [pane([paneLine(williams(b, lengthOf(p, 0, 14, b.count)))], [-100, 0], [-80, -20])] }),
  roc: (b, p) => ({ panes: [pane([paneLine(rateOfChange(b, lengthOf(p, 0, 12, b.count)))], 'auto', [0])] }),
  mom: (b, p) => ({ panes: [pane([paneLine(momentum(b, lengthOf(p, 0, 10, b.count)))], 'auto', [0])] }),
  bb: (b, p) => {
    const n = lengthOf(p, 0, 20, b.count);
    const k = factorOf(p, 1, 2);
    const mid = sma(b.c, n);
    const sd = stdev(b.c, n);
    const upper = toSeries(map2(mid, sd, (m, s) => m + k * s));
    const lower = toSeries(map2(mid, sd, (m, s) => m - k * s));
    return {
      bands: [{ upper, lower, color: 'rgba(201,180,143,0.06)' }],
      overlays: [{ s: upper, color: '#6f6d68' }, { s: lower, color: '#6f6d68' }, line(mid, '#6f6d68', { width: 0.8 })],
    };
  },
  keltner: (b, p) => {
    const n = lengthOf(p, 0, 20, b.count);
    const k = factorOf(p, 1, 2);
    const mid = ema(b.c, n);
    const range = atr(b.h, b.l, b.c, n);
    const upper = toSeries(map2(mid, range, (m, a) => m + k * a));
    const lower = toSeries(map2(mid, range, (m, a) => m - k * a));
    return {
      bands: [{ upper, lower, color: 'rgba(127,179,176,0.06)' }],
      overlays: [
        { s: upper, color: '#7fb3b0', width: 0.9 },
        { s: lower, color: '#7fb3b0', width: 0.9 },
        line(mid, '#7fb3b0', { width: 0.7, dash: true }),
      ],
    };
  },
  donchian: (b, p) => {
    const n = lengthOf(p, 0, 20, b.count);
    const hi = highest(b.h, n);
    const lo = lowest(b.l, n);
    const upper = toSeries(hi);
    const lower = toSeries(lo);
    return {
      bands: [{ upper, lower, color: 'rgba(178,148,184,0.06)' }],
      overlays: [
        { s: upper, color: '#b294b8', width: 0.9 },
        { s: lower, color: '#b294b8', width: 0.9 },
        line(map2(hi, lo, (x, y) => (x + y) / 2), '#b294b8', { width: 0.7, dash: true }),
      ],
    };
  },
  atr: (b, p) => ({ panes: [pane([paneLine(atr(b.h, b.l, b.c, lengthOf(p, 0, 14, b.count)))])] }),
  hv: (b, p, _c, intraday) => ({ panes: [pane([paneLine(historicalVolatility(b, lengthOf(p, 0, 20, b.count), intraday))])] }),
  vol: () => ({ volume: true }),
  obv: (b) => ({ panes: [pane([paneLine(onBalanceVolume(b))], 'auto', [], { big: true })] }),
  mfi: (b, p) => ({ panes: [pane([paneLine(moneyFlowIndex(b, lengthOf(p, 0, 14, b.count)))], [0, 100], [20, 80])] }),
  cmf: (b, p) => ({ panes: [pane([paneLine(chaikinMoneyFlow(b, lengthOf(p, 0, 20, b.count)))], 'sym', [0])] }),
};

export interface ComputeOptions extends IndicatorOptions {
  /** Runs a user script on the candles; script instances need it. */
  readonly runScript?: ScriptRunner;
}

/** One instance's output on the candles, for the chart at list position `position`. */
export function computeIndicator(
  instance: IndicatorInstance,
  candles: readonly Candle[],
  position: number,
  options: ComputeOptions,
): IndicatorOutput {
  const color = instanceColor(position);
  if (instance.type === 'script') return scriptIndicator(instance, candles, color, options.scripts, options.runScript);
  const label = indicatorLabel(instance);
  const base: IndicatorOutput = { label, color, overlays: [], bands: [], panes: [], markers: [] };
  const compute = findIndicator(instance.type) ? computations[instance.type] : undefined;
  if (!compute) return base;
  const parts = compute(toBars(candles), instance.params, color, options.intraday);
  return {
    ...base,
    overlays: parts.overlays ?? [],
    bands: parts.bands ?? [],
    panes: (parts.panes ?? []).map((p) => ({ label, ...p })),
    ...(parts.volume ? { volume: true } : {}),
  };
}
