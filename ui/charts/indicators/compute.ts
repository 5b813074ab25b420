// One indicator instance on the candles, as the output the price chart draws: the series of each
// catalogue type with its warm-up, and the panes, bands and colours it is drawn with.
import type { Candle } from '../market-types';
import type { Band, IndicatorInstance, IndicatorOptions, IndicatorOutput, OverlayLine, Pane, PaneLine, Series } from '../chart/types';
import { toBars as candleBars, type Bars as CandleBars } from '../chart/model';
import { findIndicator, indicatorLabel, instanceColor } from './catalog';
import { zeros } from '../chart/series-pool';
import { meanDeviation } from './mean-deviation';
import { scriptIndicator, type ScriptRunner } from './script-indicator';
import {
  atr,
  blank,
  clear,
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
  withWork,
  type Values,
} from './series';

export const GOLD = '#c9b48f';
export const GREY = '#8f8d88';
export const GREEN = '#9db89f';
export const RED = '#c4877a';
export const BLUE = '#8fa3bf';

/** The candle fields as typed arrays (volume 0 where missing) and their number. */
export interface Bars extends CandleBars {
  readonly count: number;
}

export function barsOf(candles: readonly Candle[]): Bars {
  const b = candleBars(candles);
  return { ...b, count: b.c.length };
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

// A factor beyond this puts a band or stop far off any chart already; a larger one would multiply
// prices past the number range and leave gaps in the line.
const FACTOR_LIMIT = 1e6;

/** A factor parameter within ±FACTOR_LIMIT; a missing or non-finite one takes the default. */
function factorOf(params: readonly number[], k: number, fallback: number): number {
  const v = params[k];
  return typeof v === 'number' && Number.isFinite(v) ? Math.min(Math.max(v, -FACTOR_LIMIT), FACTOR_LIMIT) : fallback;
}

export function typicalPrice(b: Bars, into?: Values): Values {
  const out = into ?? zeros(b.count);
  for (let i = 0; i < b.count; i++) out[i] = (b.h[i] + b.l[i] + b.c[i]) / 3;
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

// Every series handed to the chart is a new array; intermediate ones are working arrays.

function vwap(b: Bars, n: number, intraday: boolean): Values {
  const out = blank(b.count);
  return withWork(b.count, 4, ([tp, pv, vol, traded]) => {
    typicalPrice(b, tp);
    if (intraday) {
      let day = NaN;
      let sumPv = 0;
      let sumVol = 0;
      for (let i = 0; i < b.count; i++) {
        const d = Math.floor(b.t[i] / 86_400_000);
        if (d !== day) {
          day = d;
          sumPv = 0;
          sumVol = 0;
        }
        sumPv += tp[i] * b.v[i];
        sumVol += b.v[i];
        out[i] = sumVol === 0 ? tp[i] : sumPv / sumVol;
      }
      return out;
    }
    rollingSum(b.v, n, vol);
    // The typical price becomes the bar's traded value, then whether it traded at all.
    for (let i = 0; i < b.count; i++) tp[i] *= b.v[i];
    rollingSum(tp, n, pv);
    for (let i = 0; i < b.count; i++) tp[i] = b.v[i] !== 0 ? 1 : 0;
    rollingSum(tp, n, traded);
    for (let i = 0; i < b.count; i++) if (traded[i] > 0) out[i] = pv[i] / vol[i];
    return out;
  });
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
  const up = blank(count);
  const down = blank(count);
  return withWork(count, 1, ([range]) => {
    atr(h, l, c, n, range);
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
  });
}

/** (highest high + lowest low) / 2 over n bars. */
function midpoint(b: Bars, n: number, into: Values): Values {
  return withWork(b.count, 1, ([lo]) => {
    highest(b.h, n, into);
    lowest(b.l, n, lo);
    for (let i = 0; i < b.count; i++) into[i] = (into[i] + lo[i]) / 2;
    return into;
  });
}

/** The series moved k bars to the right (positions before k empty). */
function shifted(x: Values, k: number): Values {
  const out = blank(x.length);
  for (let i = k; i < x.length; i++) out[i] = x[i - k];
  return out;
}

function ichimoku(b: Bars, tenkanLength: number, kijunLength: number, spanBLength: number) {
  const count = b.count;
  const tenkan = midpoint(b, tenkanLength, zeros(count));
  const kijun = midpoint(b, kijunLength, zeros(count));
  // The cloud is drawn 26 bars ahead whatever the lengths.
  const spanA = blank(count);
  for (let i = 26; i < count; i++) spanA[i] = (tenkan[i - 26] + kijun[i - 26]) / 2;
  const spanB = withWork(count, 1, ([mid]) => shifted(midpoint(b, spanBLength, mid), 26));
  const chikou = blank(count);
  for (let i = 0; i + 26 < count; i++) chikou[i] = b.c[i + 26];
  return { tenkan, kijun, spanA, spanB, chikou };
}

function adx(b: Bars, n: number): { adx: Values; plus: Values; minus: Values } {
  const { h, l, count } = b;
  const res = { adx: blank(count), plus: blank(count), minus: blank(count) };
  if (count <= 2 * n) return res;
  return withWork(count, 1, ([tr]) => {
    trueRange(b.h, b.l, b.c, tr);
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
  });
}

function aroon(b: Bars, n: number): { up: Values; down: Values } {
  const up = blank(b.count);
  const down = blank(b.count);
  return withWork(b.count, 2, ([hi, lo]) => {
    highestIndex(b.h, n + 1, hi);
    lowestIndex(b.l, n + 1, lo);
    for (let i = n; i < b.count; i++) {
      up[i] = ((n - (i - hi[i])) / n) * 100;
      down[i] = ((n - (i - lo[i])) / n) * 100;
    }
    return { up, down };
  });
}

function macd(b: Bars, fastLength: number, slowLength: number, signalLength: number) {
  const count = b.count;
  const line = zeros(count);
  withWork(count, 2, ([fast, slow]) => {
    ema(b.c, fastLength, fast);
    ema(b.c, slowLength, slow);
    for (let i = 0; i < count; i++) line[i] = fast[i] - slow[i];
  });
  const signal = ema(line, signalLength);
  const hist = zeros(count);
  for (let i = 0; i < count; i++) hist[i] = line[i] - signal[i];
  return { line, signal, hist };
}

function stochastic(b: Bars, n: number, d: number): { k: Values; d: Values } {
  const k = blank(b.count);
  withWork(b.count, 2, ([hh, ll]) => {
    highest(b.h, n, hh);
    lowest(b.l, n, ll);
    for (let i = n - 1; i < b.count; i++) {
      const range = hh[i] - ll[i];
      k[i] = range === 0 ? 50 : ((b.c[i] - ll[i]) / range) * 100;
    }
  });
  return { k, d: sma(k, d) };
}

function stochRsi(b: Bars, r: number, kLen: number, dLen: number): { k: Values; d: Values } {
  const k = withWork(b.count, 4, ([x, hi, lo, raw]) => {
    rsi(b.c, r, x);
    highest(x, r, hi);
    lowest(x, r, lo);
    clear(raw);
    for (let i = 2 * r; i < b.count; i++) {
      const top = hi[i];
      const bottom = lo[i];
      if (top !== top || bottom !== bottom) continue;
      // RSI values of a flat stretch differ only in their last bits: that is no range.
      raw[i] = sameAtScale(top, bottom) ? 50 : ((x[i] - bottom) / (top - bottom)) * 100;
    }
    return sma(raw, kLen);
  });
  return { k, d: sma(k, dLen) };
}

function cci(b: Bars, n: number): Values {
  const out = blank(b.count);
  return withWork(b.count, 3, ([tp, mean, dev]) => {
    typicalPrice(b, tp);
    sma(tp, n, mean);
    meanDeviation(tp, mean, n, dev);
    for (let i = n - 1; i < b.count; i++) {
      const m = mean[i];
      const md = dev[i];
      if (m !== m || md !== md) continue;
      out[i] = md <= 1e-9 * Math.abs(m) ? 0 : (tp[i] - m) / (0.015 * md);
    }
    return out;
  });
}

function williams(b: Bars, n: number): Values {
  const out = blank(b.count);
  return withWork(b.count, 2, ([hh, ll]) => {
    highest(b.h, n, hh);
    lowest(b.l, n, ll);
    for (let i = n - 1; i < b.count; i++) {
      const range = hh[i] - ll[i];
      if (range !== 0) out[i] = ((hh[i] - b.c[i]) / range) * -100;
    }
    return out;
  });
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

/** A middle line with upper and lower lines at ± factor × a distance series. */
function envelope(mid: Values, factor: number, distance: (into: Values) => Values) {
  const count = mid.length;
  const upper = zeros(count);
  const lower = zeros(count);
  withWork(count, 1, ([d]) => {
    distance(d);
    for (let i = 0; i < count; i++) {
      upper[i] = mid[i] + factor * d[i];
      lower[i] = mid[i] - factor * d[i];
    }
  });
  return { upper: toSeries(upper), lower: toSeries(lower) };
}

function historicalVolatility(b: Bars, n: number, intraday: boolean): Values {
  const { c, count } = b;
  const sd = withWork(count, 1, ([r]) => {
    if (count > 0) r[0] = 0;
    for (let i = 1; i < count; i++) {
      // Only two positive closes have a logarithmic return; anything else leaves a gap.
      r[i] = c[i] > 0 && c[i - 1] > 0 ? Math.log(c[i] / c[i - 1]) : NaN;
    }
    return from(stdev(r, n), n);
  });
  const scale = Math.sqrt(intraday ? 2016 : 252) * 100;
  for (let i = 0; i < count; i++) sd[i] *= scale;
  return sd;
}

function onBalanceVolume(b: Bars): Values {
  const out = zeros(b.count);
  let total = 0;
  for (let i = 1; i < b.count; i++) {
    if (b.c[i] > b.c[i - 1]) total += b.v[i];
    else if (b.c[i] < b.c[i - 1]) total -= b.v[i];
    out[i] = total;
  }
  return out;
}

function moneyFlowIndex(b: Bars, n: number): Values {
  const out = blank(b.count);
  return withWork(b.count, 7, ([tp, pos, neg, negCount, ps, ns, nc]) => {
    typicalPrice(b, tp);
    for (let i = 0; i < b.count; i++) {
      const flow = tp[i] * b.v[i];
      const rising = i > 0 && tp[i] > tp[i - 1];
      const falling = i > 0 && tp[i] < tp[i - 1];
      pos[i] = rising ? flow : 0;
      neg[i] = falling ? flow : 0;
      negCount[i] = falling && flow !== 0 ? 1 : 0;
    }
    rollingSum(pos, n, ps);
    rollingSum(neg, n, ns);
    // Whether any negative flow is in the window, counted exactly instead of read from a running sum.
    rollingSum(negCount, n, nc);
    for (let i = n; i < b.count; i++) out[i] = nc[i] === 0 ? 100 : 100 - 100 / (1 + ps[i] / ns[i]);
    return out;
  });
}

function chaikinMoneyFlow(b: Bars, n: number): Values {
  const { h, l, c, v, count } = b;
  const out = blank(count);
  return withWork(count, 5, ([mf, traded, mfs, vs, tc]) => {
    for (let i = 0; i < count; i++) {
      const range = h[i] - l[i];
      mf[i] = range === 0 ? 0 : ((c[i] - l[i] - (h[i] - c[i])) / range) * v[i];
      traded[i] = v[i] !== 0 ? 1 : 0;
    }
    rollingSum(mf, n, mfs);
    rollingSum(v, n, vs);
    rollingSum(traded, n, tc);
    for (let i = n - 1; i < count; i++) out[i] = tc[i] === 0 ? 0 : mfs[i] / vs[i];
    return out;
  });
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
    const r = ichimoku(b, lengthOf(p, 0, 9, b.count), lengthOf(p, 1, 26, b.count), lengthOf(p, 2, 52, b.count));
    const spanA = toSeries(r.spanA);
    const spanB = toSeries(r.spanB);
    return {
      bands: [{ upper: spanA, lower: spanB, color: 'rgba(143,163,191,0.10)' }],
      overlays: [
        line(r.tenkan, '#e0cfae'),
        line(r.kijun, '#8fa3bf'),
        { s: spanA, color: 'rgba(157,184,159,0.6)', width: 0.8 },
        { s: spanB, color: 'rgba(196,135,122,0.6)', width: 0.8 },
        line(r.chikou, 'rgba(178,148,184,0.7)', { width: 0.8 }),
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
    const r = macd(b, lengthOf(p, 0, 12, b.count), lengthOf(p, 1, 26, b.count), lengthOf(p, 2, 9, b.count));
    return {
      panes: [pane([paneLine(r.line, '#e0cfae', 'MACD'), paneLine(r.signal, GREY, 'Signal')], 'sym', [0], { hist: toSeries(r.hist) })],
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
    const mid = sma(b.c, n);
    const { upper, lower } = envelope(mid, factorOf(p, 1, 2), (d) => stdev(b.c, n, d));
    return {
      bands: [{ upper, lower, color: 'rgba(201,180,143,0.06)' }],
      overlays: [{ s: upper, color: '#6f6d68' }, { s: lower, color: '#6f6d68' }, line(mid, '#6f6d68', { width: 0.8 })],
    };
  },
  keltner: (b, p) => {
    const n = lengthOf(p, 0, 20, b.count);
    const mid = ema(b.c, n);
    const { upper, lower } = envelope(mid, factorOf(p, 1, 2), (d) => atr(b.h, b.l, b.c, n, d));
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
    const mid = zeros(b.count);
    for (let i = 0; i < b.count; i++) mid[i] = (hi[i] + lo[i]) / 2;
    const upper = toSeries(hi);
    const lower = toSeries(lo);
    return {
      bands: [{ upper, lower, color: 'rgba(178,148,184,0.06)' }],
      overlays: [
        { s: upper, color: '#b294b8', width: 0.9 },
        { s: lower, color: '#b294b8', width: 0.9 },
        line(mid, '#b294b8', { width: 0.7, dash: true }),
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
  const parts = compute(barsOf(candles), instance.params, color, options.intraday);
  return {
    ...base,
    overlays: parts.overlays ?? [],
    bands: parts.bands ?? [],
    panes: (parts.panes ?? []).map((p) => ({ label, ...p })),
    ...(parts.volume ? { volume: true } : {}),
  };
}
