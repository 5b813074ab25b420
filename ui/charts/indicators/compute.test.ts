import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import type { Candle } from '../market-types';
import type { IndicatorInstance, IndicatorOutput, Series } from '../chart/types';
import { randomWalk } from '../chart/test-page/fixtures';
import { indicatorCatalog, newIndicator } from './catalog';
import { computeIndicator } from './compute';
import { meanDeviation } from './mean-deviation';
import { sma } from './series';
import { outputSeries, releaseOutput } from '../chart/series-pool';

// Golden values: every catalogue type on one fixture of 300 daily candles, against a reference
// written here straight from the definitions (a loop over each window, arrays of numbers or null),
// sharing nothing with the engine's running sums and deques.

type S = (number | null)[];
const fixture = randomWalk(300, { seed: 2024 });
const none = (n: number): S => new Array<number | null>(n).fill(null);
const closes = (cs: readonly Candle[]) => cs.map((k) => k.c);
const tps = (cs: readonly Candle[]) => cs.map((k) => (k.h + k.l + k.c) / 3);
const vols = (cs: readonly Candle[]) => cs.map((k) => k.v ?? 0);

function windowOf(x: S, i: number, n: number): number[] | null {
  if (i - n + 1 < 0) return null;
  const w = x.slice(i - n + 1, i + 1);
  return w.every((v) => v !== null) ? (w as number[]) : null;
}
const mapWin = (x: S, n: number, f: (w: number[], i: number) => number | null): S =>
  x.map((_, i) => {
    const w = windowOf(x, i, n);
    return w ? f(w, i) : null;
  });
const mean = (w: number[]) => w.reduce((a, b) => a + b, 0) / w.length;
const refSma = (x: S, n: number) => mapWin(x, n, mean);
const refStd = (x: S, n: number) =>
  mapWin(x, n, (w) => {
    const m = mean(w);
    return Math.sqrt(w.reduce((a, v) => a + (v - m) ** 2, 0) / n);
  });
const refMax = (x: S, n: number) => mapWin(x, n, (w) => Math.max(...w));
const refMin = (x: S, n: number) => mapWin(x, n, (w) => Math.min(...w));
const refWma = (x: S, n: number) => mapWin(x, n, (w) => w.reduce((a, v, k) => a + v * (k + 1), 0) / ((n * (n + 1)) / 2));
function refEma(x: S, n: number): S {
  const out = none(x.length);
  const first = x.findIndex((v) => v !== null);
  if (first < 0 || first + n > x.length) return out;
  let prev = mean(x.slice(first, first + n) as number[]);
  out[first + n - 1] = prev;
  const a = 2 / (n + 1);
  for (let i = first + n; i < x.length; i++) out[i] = prev = (x[i] as number) * a + prev * (1 - a);
  return out;
}
const refTr = (cs: readonly Candle[]) =>
  cs.map((k, i) => (i === 0 ? k.h - k.l : Math.max(k.h - k.l, Math.abs(k.h - cs[i - 1].c), Math.abs(k.l - cs[i - 1].c))));
function refWilder(x: number[], n: number, firstAt: number, seed: (upTo: number) => number): S {
  const out = none(x.length);
  if (x.length <= firstAt) return out;
  let prev = seed(firstAt);
  out[firstAt] = prev;
  for (let i = firstAt + 1; i < x.length; i++) out[i] = prev = (prev * (n - 1) + x[i]) / n;
  return out;
}
const refAtr = (cs: readonly Candle[], n: number) => {
  const tr = refTr(cs);
  return cs.length <= n ? none(cs.length) : refWilder(tr, n, n, () => mean(tr.slice(1, n + 1)));
};
function refRsi(x: number[], n: number): S {
  if (x.length <= n) return none(x.length);
  const d = x.map((v, i) => (i === 0 ? 0 : v - x[i - 1]));
  const g = refWilder(d.map((v) => Math.max(v, 0)), n, n, () => mean(d.slice(1, n + 1).map((v) => Math.max(v, 0))));
  const l = refWilder(d.map((v) => Math.max(-v, 0)), n, n, () => mean(d.slice(1, n + 1).map((v) => Math.max(-v, 0))));
  return g.map((gv, i) => (gv === null ? null : l[i] === 0 ? 100 : 100 - 100 / (1 + gv / (l[i] as number))));
}
const zip = (a: S, b: S, f: (x: number, y: number) => number): S => a.map((v, i) => (v === null || b[i] === null ? null : f(v, b[i] as number)));
const shift = (x: S, k: number): S => x.map((_, i) => (i >= k ? x[i - k] : null));
const from = (x: S, k: number): S => x.map((v, i) => (i >= k ? v : null));

/** The reference series of a type with its default parameters, in the order the output lists them. */
function reference(type: string, cs: readonly Candle[], intraday = false): S[] {
  const c = closes(cs);
  const h = cs.map((k) => k.h);
  const l = cs.map((k) => k.l);
  const n = cs.length;
  switch (type) {
    case 'sma':
      return [refSma(c, 50)];
    case 'ema':
      return [refEma(c, 20)];
    case 'wma':
      return [refWma(c, 20)];
    case 'vwap': {
      const tp = tps(cs);
      const v = vols(cs);
      if (intraday) {
        const out: S = [];
        let pv = 0;
        let vol = 0;
        cs.forEach((k, i) => {
          if (i > 0 && Math.floor(k.t / 864e5) !== Math.floor(cs[i - 1].t / 864e5)) pv = vol = 0;
          pv += tp[i] * v[i];
          vol += v[i];
          out.push(vol === 0 ? tp[i] : pv / vol);
        });
        return [out];
      }
      return [mapWin(tp, 20, (w, i) => {
        const vw = v.slice(i - 19, i + 1);
        const sv = vw.reduce((a, b) => a + b, 0);
        return sv === 0 ? null : w.reduce((a, p, k) => a + p * vw[k], 0) / sv;
      })];
    }
    case 'psar': {
      const out = none(n);
      let up = c[1] >= c[0];
      let sar = up ? l[0] : h[0];
      let ep = up ? h[1] : l[1];
      let af = 0.02;
      for (let i = 1; i < n; i++) {
        sar = sar + af * (ep - sar);
        if (up) {
          sar = Math.min(sar, l[i - 1], l[Math.max(0, i - 2)]);
          if (l[i] < sar) [up, sar, ep, af] = [false, ep, l[i], 0.02];
          else if (h[i] > ep) [ep, af] = [h[i], Math.min(af + 0.02, 0.2)];
        } else {
          sar = Math.max(sar, h[i - 1], h[Math.max(0, i - 2)]);
          if (h[i] > sar) [up, sar, ep, af] = [true, ep, h[i], 0.02];
          else if (l[i] < ep) [ep, af] = [l[i], Math.min(af + 0.02, 0.2)];
        }
        out[i] = sar;
      }
      return [out];
    }
    case 'supertrend': {
      const a = refAtr(cs, 10);
      const rising = none(n);
      const falling = none(n);
      let prev: { u: number; lo: number; up: boolean } | null = null;
      for (let i = 0; i < n; i++) {
        const av = a[i];
        if (av === null) continue;
        const mid = (h[i] + l[i]) / 2;
        let u = mid + 3 * av;
        let lo = mid - 3 * av;
        let up = true;
        if (prev) {
          if (!(u < prev.u || c[i - 1] > prev.u)) u = prev.u;
          if (!(lo > prev.lo || c[i - 1] < prev.lo)) lo = prev.lo;
          up = prev.up ? !(c[i] < lo) : c[i] > u;
        }
        prev = { u, lo, up };
        if (up) rising[i] = lo;
        else falling[i] = u;
      }
      return [rising, falling];
    }
    case 'ichimoku': {
      const mid = (k: number) => zip(refMax(h, k), refMin(l, k), (a, b) => (a + b) / 2);
      const t = mid(9);
      const k = mid(26);
      return [t, k, shift(zip(t, k, (a, b) => (a + b) / 2), 26), shift(mid(52), 26), c.map((_, i) => (i + 26 < n ? c[i + 26] : null))];
    }
    case 'pivots': {
      const p = cs.map((_, i) => (i === 0 ? null : (h[i - 1] + l[i - 1] + c[i - 1]) / 3));
      return [p, p.map((v, i) => (v === null ? null : 2 * v - l[i - 1])), p.map((v, i) => (v === null ? null : 2 * v - h[i - 1]))];
    }
    case 'adx': {
      const len = 14;
      const tr = refTr(cs);
      const pdm = cs.map((_, i) => {
        if (i === 0) return 0;
        const u = h[i] - h[i - 1];
        const d = l[i - 1] - l[i];
        return u > d && u > 0 ? u : 0;
      });
      const mdm = cs.map((_, i) => {
        if (i === 0) return 0;
        const u = h[i] - h[i - 1];
        const d = l[i - 1] - l[i];
        return d > u && d > 0 ? d : 0;
      });
      const smooth = (x: number[]) => {
        const out = none(n);
        let s = x.slice(1, len + 1).reduce((a, b) => a + b, 0);
        out[len] = s;
        for (let i = len + 1; i < n; i++) out[i] = s = s - s / len + x[i];
        return out;
      };
      const str = smooth(tr);
      const pdi = zip(smooth(pdm), str, (p, t) => (t === 0 ? 0 : (100 * p) / t));
      const mdi = zip(smooth(mdm), str, (m, t) => (t === 0 ? 0 : (100 * m) / t));
      const dx = zip(pdi, mdi, (p, m) => (p + m === 0 ? 0 : (100 * Math.abs(p - m)) / (p + m)));
      const adxs = none(n);
      let prev = mean(dx.slice(len, 2 * len) as number[]);
      adxs[2 * len - 1] = prev;
      for (let i = 2 * len; i < n; i++) adxs[i] = prev = (prev * (len - 1) + (dx[i] as number)) / len;
      return [adxs, pdi, mdi];
    }
    case 'aroon': {
      const len = 25;
      const since = (x: number[], better: (a: number, b: number) => boolean) =>
        x.map((_, i) => {
          if (i < len) return null;
          let best = i - len;
          for (let j = i - len; j <= i; j++) if (!better(x[best], x[j])) best = j;
          return ((len - (i - best)) / len) * 100;
        });
      return [since(h, (a, b) => a > b), since(l, (a, b) => a < b)];
    }
    case 'rsi':
      return [refRsi(c, 14)];
    case 'macd': {
      const line = zip(refEma(c, 12), refEma(c, 26), (a, b) => a - b);
      const sig = refEma(line, 9);
      return [line, sig, zip(line, sig, (a, b) => a - b)];
    }
    case 'stoch': {
      const hh = refMax(h, 14);
      const ll = refMin(l, 14);
      const k = c.map((v, i) => (hh[i] === null ? null : hh[i] === ll[i] ? 50 : ((v - (ll[i] as number)) / ((hh[i] as number) - (ll[i] as number))) * 100));
      return [k, refSma(k, 3)];
    }
    case 'stochrsi': {
      const r = refRsi(c, 14);
      const raw = from(mapWin(r, 14, (w, i) => {
        const hi = Math.max(...w);
        const lo = Math.min(...w);
        return hi === lo ? 50 : (((r[i] as number) - lo) / (hi - lo)) * 100;
      }), 28);
      const k = refSma(raw, 3);
      return [k, refSma(k, 3)];
    }
    case 'cci':
      return [mapWin(tps(cs), 20, (w) => {
        const m = mean(w);
        const md = mean(w.map((v) => Math.abs(v - m)));
        return md === 0 ? 0 : (w[w.length - 1] - m) / (0.015 * md);
      })];
    case 'willr':
      return [zip(refMax(h, 14), refMin(l, 14), (hi, lo) => hi - lo).map((r, i) => (r === null || r === 0 ? null : (((refMax(h, 14)[i] as number) - c[i]) / r) * -100))];
    case 'roc':
      return [c.map((v, i) => (i < 12 || c[i - 12] === 0 ? null : ((v - c[i - 12]) / c[i - 12]) * 100))];
    case 'mom':
      return [c.map((v, i) => (i < 10 ? null : v - c[i - 10]))];
    case 'bb': {
      const m = refSma(c, 20);
      const sd = refStd(c, 20);
      return [zip(m, sd, (a, s) => a + 2 * s), zip(m, sd, (a, s) => a - 2 * s), m];
    }
    case 'keltner': {
      const m = refEma(c, 20);
      const a = refAtr(cs, 20);
      return [zip(m, a, (x, y) => x + 2 * y), zip(m, a, (x, y) => x - 2 * y), m];
    }
    case 'donchian': {
      const hi = refMax(h, 20);
      const lo = refMin(l, 20);
      return [hi, lo, zip(hi, lo, (a, b) => (a + b) / 2)];
    }
    case 'atr':
      return [refAtr(cs, 14)];
    case 'hv': {
      const r = c.map((v, i) => (i === 0 ? 0 : Math.log(v / c[i - 1])));
      return [from(refStd(r, 20), 20).map((v) => (v === null ? null : v * Math.sqrt(intraday ? 2016 : 252) * 100))];
    }
    case 'vol':
      return [];
    case 'obv': {
      let total = 0;
      return [cs.map((k, i) => {
        if (i > 0 && k.c > cs[i - 1].c) total += k.v ?? 0;
        if (i > 0 && k.c < cs[i - 1].c) total -= k.v ?? 0;
        return total;
      })];
    }
    case 'mfi': {
      const tp = tps(cs);
      const v = vols(cs);
      return [cs.map((_, i) => {
        if (i < 14) return null;
        let pos = 0;
        let neg = 0;
        for (let j = i - 13; j <= i; j++) {
          if (tp[j] > tp[j - 1]) pos += tp[j] * v[j];
          if (tp[j] < tp[j - 1]) neg += tp[j] * v[j];
        }
        return neg === 0 ? 100 : 100 - 100 / (1 + pos / neg);
      })];
    }
    case 'cmf':
      return [cs.map((_, i) => {
        if (i < 19) return null;
        let mf = 0;
        let vs = 0;
        for (let j = i - 19; j <= i; j++) {
          const k = cs[j];
          const v = k.v ?? 0;
          mf += k.h === k.l ? 0 : ((k.c - k.l - (k.h - k.c)) / (k.h - k.l)) * v;
          vs += v;
        }
        return vs === 0 ? 0 : mf / vs;
      })];
    default:
      throw new Error(`no reference for ${type}`);
  }
}

/** A series as numbers or null (typed series mark a gap with NaN). */
const plain = (s: Series): S => Array.from(s as ArrayLike<number | null>, (v) => (v === null || Number.isNaN(v) ? null : v));

/** Every series of an output in a fixed order: overlays, then each pane's lines and histogram. */
function seriesOf(out: IndicatorOutput): S[] {
  const list: Series[] = out.overlays.map((o) => o.s);
  for (const p of out.panes) {
    for (const line of p.lines) list.push(line.s);
    if (p.hist) list.push(p.hist);
  }
  return list.map(plain);
}

function expectSeries(actual: S, expected: S, what: string): void {
  expect(actual.length, what).toBe(expected.length);
  for (let i = 0; i < expected.length; i++) {
    const a = actual[i];
    const e = expected[i];
    if (e === null || a === null) {
      expect(a, `${what} at ${i}`).toBe(e);
      continue;
    }
    expect(Math.abs(a - e), `${what} at ${i}: ${a} vs ${e}`).toBeLessThanOrEqual(1e-9 * Math.max(1, Math.abs(e)));
  }
}

const compute = (type: string, cs: readonly Candle[] = fixture, params?: number[], intraday = false) =>
  computeIndicator({ ...newIndicator(type), ...(params ? { params } : {}) }, cs, 0, { intraday, scripts: {} });

const firstValue = (s: S) => s.findIndex((v) => v !== null);

describe('indicator computations', () => {
  it.each(indicatorCatalog.map((t) => t.type))('%s matches the reference on the fixture', (type) => {
    const out = compute(type);
    const expected = reference(type, fixture);
    const actual = seriesOf(out);
    expect(actual.length).toBe(expected.length);
    actual.forEach((s, k) => expectSeries(s, expected[k], `${type} series ${k}`));
  });

  it('keeps every output as it was while other indicators are computed after it', () => {
    // Intermediate series live in shared working arrays; an output must never be one of them.
    const outputs = indicatorCatalog.map((t) => compute(t.type));
    const before = outputs.map(seriesOf);
    for (const t of indicatorCatalog.slice().reverse()) compute(t.type, fixture, [7, 3, 2]);
    outputs.forEach((out, k) => expect(seriesOf(out), indicatorCatalog[k].type).toEqual(before[k]));
  });

  it('computes the same series in memory the chart gave back, whatever that memory held', () => {
    const outputs = indicatorCatalog.map((t) => compute(t.type));
    const before = outputs.map(seriesOf);
    for (const out of outputs) {
      for (const s of outputSeries(out)) (s as Float64Array).fill(-1);
      releaseOutput(out);
    }
    indicatorCatalog.forEach((t, k) => expect(seriesOf(compute(t.type)), t.type).toEqual(before[k]));
  });

  it('computes the intraday VWAP and volatility per trading day and with intraday periods', () => {
    const bars = randomWalk(400, { seed: 5, start: Date.UTC(2025, 2, 3, 20, 0), step: 15 * 60_000 });
    expectSeries(seriesOf(compute('vwap', bars, undefined, true))[0], reference('vwap', bars, true)[0], 'vwap');
    expectSeries(seriesOf(compute('hv', bars, undefined, true))[0], reference('hv', bars, true)[0], 'hv');
    // The first bar of each UTC day starts afresh: its VWAP is its own typical price.
    const firstOfDay = bars.findIndex((k) => new Date(k.t).getUTCHours() === 0 && new Date(k.t).getUTCMinutes() === 0);
    const k = bars[firstOfDay];
    expect(seriesOf(compute('vwap', bars, undefined, true))[0][firstOfDay]).toBeCloseTo((k.h + k.l + k.c) / 3, 10);
  });

  it('takes long windows of the mean deviation through the grid of buckets with the same result', () => {
    const out = seriesOf(compute('cci', fixture, [75]))[0];
    const tp = tps(fixture);
    const expected = mapWin(tp, 75, (w) => {
      const m = mean(w);
      const md = mean(w.map((v) => Math.abs(v - m)));
      return (w[w.length - 1] - m) / (0.015 * md);
    });
    expectSeries(out, expected, 'cci 75');
  });

  it.each([1, 2, 5, 37, 65, 120, 250])('CCI %s follows the mean deviation over repeated prices and jumps', (n) => {
    // Prices that repeat and jump far make the window's mean pass many values at once.
    const cs = fixture.map((k, i) => {
      const p = i % 40 < 12 ? 100 : i % 97 === 0 ? 400 : k.c;
      return { ...k, o: p, h: p, l: p, c: p };
    });
    const expected = mapWin(tps(cs), n, (w) => {
      const m = mean(w);
      const md = mean(w.map((v) => Math.abs(v - m)));
      return md <= 1e-9 * Math.abs(m) ? 0 : (w[w.length - 1] - m) / (0.015 * md);
    });
    expectSeries(seriesOf(compute('cci', cs, [n]))[0], expected, `cci ${n}`);
  });

  // Long series that move the grid's range, crowd its buckets, or put a value into every window's gap.
  const seriesKinds: [string, (p: number, i: number, r: () => number) => number][] = [
    ['drifting walk', (p, _i, r) => p + r() - 0.5],
    ['repeated levels', (_p, _i, r) => Math.floor(r() * 4) * 10],
    ['tiny moves and far jumps', (p, _i, r) => (r() < 0.01 ? (p > 1000 ? 100 : 5000) : p + (r() - 0.5) * 1e-6 * p)],
    ['flat with spikes', (_p, i) => (i % 97 === 0 ? 1e6 : 100)],
    ['gaps', (_p, i, r) => (i % 311 === 5 ? NaN : 100 + r())],
  ];
  it.each(seriesKinds)('gives the mean deviation of a direct pass on a long %s', (_kind, next) => {
    let seed = 11;
    const r = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const x = new Float64Array(2500);
    for (let i = 0, p = 100; i < x.length; i++) x[i] = p = next(p, i, r);
    for (const n of [65, 150, 400]) {
      const m = sma(x, n);
      const got = meanDeviation(x, m, n);
      for (let i = 0; i < x.length; i++) {
        if (Number.isNaN(m[i])) {
          expect(got[i], `n ${n} at ${i}`).toBeNaN();
          continue;
        }
        let s = 0;
        for (let j = i - n + 1; j <= i; j++) s += Math.abs(x[j] - m[i]);
        expect(Math.abs(got[i] - s / n), `n ${n} at ${i}`).toBeLessThanOrEqual(1e-9 * Math.abs(m[i]));
      }
    }
  });

  // The widely reprinted worked example of Wilder's RSI; its table rounds the first averages to
  // cents, which puts its figures up to 0.07 above the exact ones, shrinking as the smoothing runs.
  it('matches the classic worked RSI example (14 periods)', () => {
    const c = [
      44.34, 44.09, 44.15, 43.61, 44.33, 44.83, 45.1, 45.42, 45.84, 46.08, 45.89, 46.03, 45.61, 46.28, 46.28, 46.0, 46.03, 46.41,
      46.22, 45.64, 46.21, 46.25, 45.71, 46.45, 45.78, 45.35, 44.03, 44.18, 44.22, 44.57, 43.42, 42.66, 43.13,
    ];
    const expected = [70.53, 66.32, 66.55, 69.41, 66.36, 57.97, 62.93, 63.26, 56.06, 62.38, 54.71, 50.42, 39.99, 41.46, 41.87, 45.46, 37.3, 33.08, 37.77];
    const cs = c.map((v, i) => ({ t: i * 864e5, o: v, h: v, l: v, c: v }));
    const r = seriesOf(compute('rsi', cs))[0];
    expect(r.slice(0, 14).every((v) => v === null)).toBe(true);
    r.slice(14).forEach((v, k) => expect(Math.abs((v as number) - expected[k]), `RSI at ${14 + k}`).toBeLessThan(0.08));
  });

  it.each([
    ['sma', [50], [49]],
    ['ema', [20], [19]],
    ['wma', [20], [19]],
    ['vwap', [20], [19]],
    ['psar', [], [1]],
    ['supertrend', [], [10, -1]],
    ['ichimoku', [], [8, 25, 51, 77, 0]],
    ['pivots', [], [1, 1, 1]],
    ['adx', [], [27, 14, 14]],
    ['aroon', [], [25, 25]],
    ['rsi', [], [14]],
    ['macd', [], [25, 33, 33]],
    ['stoch', [], [13, 15]],
    ['stochrsi', [], [30, 32]],
    ['cci', [], [19]],
    ['willr', [], [13]],
    ['roc', [], [12]],
    ['mom', [], [10]],
    ['bb', [], [19, 19, 19]],
    ['keltner', [], [20, 20, 19]],
    ['donchian', [], [19, 19, 19]],
    ['atr', [], [14]],
    ['hv', [], [20]],
    ['vol', [], []],
    ['obv', [], [0]],
    ['mfi', [], [14]],
    ['cmf', [], [19]],
  ] as const)('%s: first value of each series (warm-up)', (type, _params, firsts) => {
    const series = seriesOf(compute(type));
    const found = series.map(firstValue);
    // A supertrend half may never be used on a rising fixture; only the first line is fixed.
    if (type === 'supertrend') expect(Math.min(...found.filter((f) => f >= 0))).toBe(firsts[0]);
    else expect(found).toEqual(firsts);
  });
});

describe('short histories and odd parameters', () => {
  it.each([
    ['EMA(20) over 19 closes', 'ema', 19, [], []],
    ['EMA(20) over 20 closes: only the last, the mean', 'ema', 20, [], [19]],
    ['RSI(14) over 14 closes', 'rsi', 14, [], []],
    ['ADX(14) over 28 bars', 'adx', 28, [], [[], [], []]],
    ['Parabolic SAR over 2 bars', 'psar', 2, [], []],
  ] as const)('%s', (_name, type, count, _p, valuesAt) => {
    const series = seriesOf(compute(type, fixture.slice(0, count)));
    const present = series.map((s) => s.flatMap((v, i) => (v === null ? [] : [i])));
    if (Array.isArray(valuesAt[0])) expect(present).toEqual(valuesAt);
    else expect(present[0]).toEqual(valuesAt);
  });

  it('gives 50 in a stochastic without range and no Williams %R there', () => {
    const flat = Array.from({ length: 30 }, (_, i) => ({ t: i * 864e5, o: 10, h: 10, l: 10, c: 10, v: 5 }));
    expect(seriesOf(compute('stoch', flat))[0].slice(13)).toEqual(new Array(17).fill(50));
    expect(seriesOf(compute('willr', flat))[0].every((v) => v === null)).toBe(true);
  });

  it('treats a flat stretch after movement as no range (Stochastic RSI 50, CCI 0)', () => {
    const moving = fixture.slice(0, 80);
    const last = moving[moving.length - 1].c;
    const flat = Array.from({ length: 60 }, (_, k) => ({ t: moving[moving.length - 1].t + (k + 1) * 864e5, o: last, h: last, l: last, c: last, v: 1000 }));
    const cs = [...moving, ...flat];
    const [k, d] = seriesOf(compute('stochrsi', cs));
    // Once the RSI window and both averages lie in the flat stretch, the value is exactly 50.
    for (let i = 80 + 14 + 3 + 3; i < cs.length; i++) {
      expect(k[i]).toBe(50);
      expect(d[i]).toBe(50);
    }
    const cci = seriesOf(compute('cci', cs))[0];
    for (let i = 80 + 20; i < cs.length; i++) expect(cci[i]).toBe(0);
    const longCci = seriesOf(compute('cci', cs, [45]))[0];
    for (let i = 80 + 45; i < cs.length; i++) expect(longCci[i]).toBe(0);
  });

  it('leaves a gap where a close is zero or negative instead of spreading a non-number', () => {
    const cs = fixture.slice(0, 120).map((k, i) => (i === 50 ? { ...k, c: 0 } : i === 51 ? { ...k, c: -3 } : k));
    const hv = seriesOf(compute('hv', cs, [10]))[0];
    // Returns 50, 51 and 52 touch a close that is not positive: windows holding them have no value.
    for (let i = 10; i < 50; i++) expect(hv[i]).not.toBeNull();
    for (let i = 50; i <= 61; i++) expect(hv[i]).toBeNull();
    for (let i = 62; i < 120; i++) expect(Number.isFinite(hv[i])).toBe(true);
    const roc = seriesOf(compute('roc', cs, [5]))[0];
    expect(roc[55]).toBeNull();
    expect(Number.isFinite(roc[56])).toBe(true);
  });

  it('uses max(1, round(p)) as the length and keeps the typed parameter in the label', () => {
    const sma = (p: number[]) => seriesOf(compute('sma', fixture.slice(0, 40), p))[0];
    expect(sma([2.6])).toEqual(sma([3]));
    expect(sma([0])).toEqual(sma([1]));
    expect(sma([-7])).toEqual(sma([1]));
    expect(sma([1e12]).every((v) => v === null)).toBe(true);
    expect(compute('sma', fixture, [2.6]).label).toBe('SMA 2.6');
    expect(compute('psar').label).toBe('Parabolic SAR 0.02 0.2');
  });

  it.each([
    ['psar', [Number.MAX_VALUE, Number.MAX_VALUE]],
    ['psar', [1e300, -1e300]],
    ['supertrend', [10, Number.MAX_VALUE]],
    ['supertrend', [10, -Number.MAX_VALUE]],
    ['bb', [20, Number.MAX_VALUE]],
    ['keltner', [20, -1e300]],
  ] as const)('keeps %s whole with the factors %j, beyond any sensible band', (type, params) => {
    const out = compute(type, fixture.slice(0, 120), [...params]);
    const series = seriesOf(out);
    const whole = type === 'supertrend' ? [series[0].map((v, i) => v ?? series[1][i])] : series;
    for (const s of whole) {
      const start = firstValue(s);
      expect(start).toBeGreaterThanOrEqual(0);
      expect(s.slice(start).every((v) => v !== null && Number.isFinite(v))).toBe(true);
    }
  });

  const lengths = fc.oneof(
    fc.constantFrom(0, -1, -25, 0.4, 0.5, 1.5, 2.6, 1e9, Number.MAX_VALUE, Number.NaN),
    fc.integer({ min: 1, max: 150 }),
    fc.double({ min: -10, max: 200, noNaN: true }),
  );
  const candleSets = fc.record({ count: fc.integer({ min: 0, max: 140 }), seed: fc.integer({ min: 1, max: 1e6 }) });

  it('never gives a non-number, and a series once started keeps its values, for any parameters', () => {
    fc.assert(
      fc.property(fc.constantFrom(...indicatorCatalog.map((t) => t.type)), candleSets, fc.array(lengths, { maxLength: 3 }), (type, set, raw) => {
        const cs = randomWalk(set.count, { seed: set.seed });
        const params = indicatorCatalog.find((t) => t.type === type)!.params.map((q, k) => raw[k] ?? q.default);
        const out = compute(type, cs, params);
        const series = seriesOf(out).concat(out.bands.flatMap((b) => [plain(b.upper), plain(b.lower)]));
        for (const s of series) {
          expect(s.length).toBe(cs.length);
          for (const v of s) if (v !== null) expect(Number.isFinite(v)).toBe(true);
        }
        // Outside the warm-up every series has values (the supertrend's two halves together, and
        // the lagging span, which ends 26 bars early).
        const checked =
          type === 'supertrend'
            ? [series[0].map((v, i) => v ?? series[1][i])]
            : type === 'ichimoku'
              ? series.filter((_, k) => k !== 4)
              : type === 'willr' || type === 'roc'
                ? []
                : seriesOf(out);
        for (const s of checked) {
          const start = firstValue(s);
          if (start >= 0) expect(s.slice(start).every((v) => v !== null)).toBe(true);
        }
      }),
      { numRuns: 300 },
    );
    // 300 random cases of all 27 types take seconds on a busy machine; the case count is the point, not the time.
  }, 60_000);
});

describe('script instances', () => {
  const candles = fixture.slice(0, 10);
  const script: IndicatorInstance = { id: 'x', type: 'script', params: [], scriptId: 's1' };
  const scripts = { s1: { name: 'Mein Signal', code: 'plot(close)' } };
  const run = () => ({
    overlays: [{ label: 'close', series: candles.map((k) => k.c), color: '#8fa3bf' }],
    panes: [{ label: 'diff', series: candles.map(() => 1), color: '#c4877a' }],
    levels: [0, 2],
    buy: candles.map((_, i) => i === 3),
    sell: candles.map((_, i) => i === 7),
  });

  it('shows "Skript nicht gefunden" when the script is gone', () => {
    const out = computeIndicator(script, candles, 0, { intraday: false, scripts: {}, runScript: run });
    expect(out).toMatchObject({ label: 'Skript', error: 'Skript nicht gefunden', overlays: [], panes: [] });
  });

  it('turns plots, pane outputs, levels and signals into the output', () => {
    const out = computeIndicator(script, candles, 2, { intraday: false, scripts, runScript: run });
    expect(out.label).toBe('Mein Signal');
    expect(out.color).toBe('#b294b8');
    expect(out.overlays).toEqual([{ s: candles.map((k) => k.c), color: '#8fa3bf', width: 1.3 }]);
    expect(out.panes).toEqual([{ label: 'Mein Signal', lines: [{ s: candles.map(() => 1), color: '#c4877a', label: 'diff' }], range: 'auto', levels: [0, 2] }]);
    expect(out.markers).toEqual([{ i: 3, side: 'buy' }, { i: 7, side: 'sell' }]);
  });

  it('carries the script error with its line', () => {
    const failing = () => {
      throw new Error('Zeile 3: Unbekannte Funktion «foo»');
    };
    const out = computeIndicator(script, candles, 0, { intraday: false, scripts, runScript: failing });
    expect(out.error).toBe('Zeile 3: Unbekannte Funktion «foo»');
  });
});
