// Replays a long-only strategy on a price history: the signal of a bar is filled at the next bar's
// open, the whole capital goes in and out, a fee in percent is paid on every fill.
import type { Candle } from '../charts/market-types';
import { MAX_LENGTH } from './library';
import { strategyInfo, type StrategyKey, type StrategyParams } from './strategies';
import { rsi, sma, stdev } from '../charts/indicators/series';

export interface Trade {
  /** Time of the entry bar. */
  readonly entryT: number;
  readonly entry: number;
  /** Null while the trade is open. */
  readonly exitT: number | null;
  readonly exit: number | null;
  /** Return as a ratio, fees included. */
  readonly ret: number;
}

export interface BacktestMarker {
  readonly t: number;
  readonly side: 'buy' | 'sell';
}

export interface BacktestStats {
  readonly total: number;
  readonly cagr: number | null;
  readonly vol: number | null;
  readonly dd: number;
  readonly sharpe: number | null;
  readonly count: number;
  readonly win: number | null;
  readonly avg: number | null;
  readonly inMarket: number;
  readonly final: number;
}

export interface BacktestResult {
  /** One record per bar shaped like a candle, the equity as o, h, l and c. */
  readonly equity: readonly Candle[];
  readonly markers: readonly BacktestMarker[];
  readonly trades: readonly Trade[];
  readonly stats: BacktestStats;
}

export interface SignalLists {
  readonly buy: readonly boolean[];
  readonly sell: readonly boolean[];
}

export const DEFAULT_CAPITAL = 100_000;
export const DEFAULT_FEE_PERCENT = 0;
const YEAR_MS = 31_557_600_000;
const BARS_PER_YEAR = 252;

const positive = (v: number) => Number.isFinite(v) && v > 0;

/** The strategy's parameters with every unusable value replaced by the strategy's own default. */
export function strategyParams(key: StrategyKey, given: Partial<StrategyParams>): StrategyParams {
  const info = strategyInfo(key);
  const pick = (v: number | undefined, fallback: number) => {
    if (v === undefined || !positive(v)) return fallback;
    if (!info.lengths) return v;
    return v >= 1 && v <= MAX_LENGTH ? Math.round(v) : fallback;
  };
  return { a: pick(given.a, info.defaults.a), b: pick(given.b, info.defaults.b) };
}

/** A fee below 100 % and not negative; anything else is the default. */
export function feeFraction(feePercent: number): number {
  return Number.isFinite(feePercent) && feePercent >= 0 && feePercent < 100 ? feePercent / 100 : DEFAULT_FEE_PERCENT / 100;
}

const IN = 1;
const OUT = 0;
const KEEP = -1;

/**
 * What the strategy asks for after each bar: in the market, out of it, or keep the position it
 * has (also while its indicators are still warming up).
 */
function strategyWishes(key: StrategyKey, p: StrategyParams, close: Float64Array, signals: SignalLists | null): Int8Array {
  const n = close.length;
  const wish = new Int8Array(n).fill(KEEP);
  const set = (f: (i: number) => number) => {
    for (let i = 0; i < n; i++) wish[i] = f(i);
  };
  switch (key) {
    case 'hold':
      wish.fill(IN);
      break;
    case 'script':
      if (signals) set((i) => (signals.buy[i] ? IN : signals.sell[i] ? OUT : KEEP));
      break;
    case 'sma': {
      const fast = sma(close, p.a);
      const slow = sma(close, p.b);
      set((i) => (Number.isNaN(fast[i]) || Number.isNaN(slow[i]) ? KEEP : fast[i] > slow[i] ? IN : OUT));
      break;
    }
    case 'trend': {
      const avg = sma(close, p.a);
      set((i) => (Number.isNaN(avg[i]) ? KEEP : close[i] > avg[i] ? IN : OUT));
      break;
    }
    case 'rsi': {
      // The RSI strategy always reads a 14-bar RSI; its parameters are the two thresholds.
      const r = rsi(close, 14);
      set((i) => (Number.isNaN(r[i]) ? KEEP : r[i] < p.a ? IN : r[i] > p.b ? OUT : KEEP));
      break;
    }
    case 'bb': {
      const mid = sma(close, p.a);
      const dev = stdev(close, p.a);
      set((i) => {
        const lower = mid[i] - 2 * dev[i];
        return Number.isNaN(lower) ? KEEP : close[i] < lower ? IN : close[i] > mid[i] ? OUT : KEEP;
      });
      break;
    }
  }
  return wish;
}

function sampleStdev(xs: Float64Array, mean: number): number {
  let s = 0;
  for (let i = 0; i < xs.length; i++) s += (xs[i] - mean) ** 2;
  return Math.sqrt(s / (xs.length - 1));
}

const finiteOrNull = (v: number) => (Number.isFinite(v) ? v : null);

function statistics(
  key: StrategyKey,
  candles: readonly Candle[],
  equity: Float64Array,
  trades: readonly Trade[],
  capital: number,
): BacktestStats {
  const n = equity.length;
  const final = n > 0 ? equity[n - 1] : capital;
  const total = final / capital - 1;
  const span = n > 1 ? candles[n - 1].t - candles[0].t : 0;
  const years = span / YEAR_MS;
  const cagr = years > 0 ? finiteOrNull((1 + total) ** (1 / years) - 1) : null;

  const returns = new Float64Array(Math.max(0, n - 1));
  let sum = 0;
  for (let i = 1; i < n; i++) {
    returns[i - 1] = equity[i] / equity[i - 1] - 1;
    sum += returns[i - 1];
  }
  const meanReturn = returns.length > 0 ? sum / returns.length : NaN;
  const vol = returns.length >= 2 ? finiteOrNull(sampleStdev(returns, meanReturn) * Math.sqrt(BARS_PER_YEAR)) : null;
  const sharpe = vol === null || vol === 0 ? null : finiteOrNull((meanReturn * BARS_PER_YEAR) / vol);

  let peak = -Infinity;
  let dd = 0;
  for (let i = 0; i < n; i++) {
    if (equity[i] > peak) peak = equity[i];
    if (peak > 0) dd = Math.min(dd, equity[i] / peak - 1);
  }

  let held = 0;
  for (const tr of trades) held += (tr.exitT ?? candles[n - 1].t) - tr.entryT;
  // A strategy that never traded spent no time in the market.
  const inMarket = key === 'hold' ? 1 : trades.length === 0 || span <= 0 ? 0 : held / span;

  return {
    total,
    cagr,
    vol,
    dd,
    sharpe,
    count: trades.length,
    win: trades.length > 0 ? trades.filter((t) => t.ret > 0).length / trades.length : null,
    avg: trades.length > 0 ? trades.reduce((s, t) => s + t.ret, 0) / trades.length : null,
    inMarket,
    final,
  };
}

/**
 * Runs one strategy over the candles. Unusable parameters fall back to the strategy's defaults,
 * an unusable capital to 100’000 and a fee outside 0 to under 100 % to 0. A fill needs a positive
 * price: the bar's open, or its close where the open is 0 or missing; a bar with neither is skipped.
 */
export function runBacktest(
  candles: readonly Candle[],
  key: StrategyKey,
  params: Partial<StrategyParams>,
  startCapital: number,
  feePercent: number,
  signals: SignalLists | null,
): BacktestResult {
  const n = candles.length;
  const capital = positive(startCapital) ? startCapital : DEFAULT_CAPITAL;
  const f = feeFraction(feePercent);
  const close = new Float64Array(n);
  for (let i = 0; i < n; i++) close[i] = candles[i].c;
  const wishes = strategyWishes(key, strategyParams(key, params), close, signals);

  let cash = capital;
  let shares = 0;
  let inMarket = false;
  let entryT = 0;
  let entry = 0;
  const trades: Trade[] = [];
  const markers: BacktestMarker[] = [];
  const equityValues = new Float64Array(n);
  const equity = new Array<Candle>(n);
  for (let t = 0; t < n; t++) {
    const bar = candles[t];
    if (t > 0) {
      const wish = wishes[t - 1];
      const want: boolean = wish === KEEP ? inMarket : wish === IN;
      const price = positive(bar.o) ? bar.o : bar.c;
      if (want !== inMarket && positive(price)) {
        if (want) {
          shares = (cash * (1 - f)) / price;
          cash = 0;
          entryT = bar.t;
          entry = price;
          markers.push({ t: bar.t, side: 'buy' });
        } else {
          cash = shares * price * (1 - f);
          shares = 0;
          trades.push({ entryT, entry, exitT: bar.t, exit: price, ret: (price / entry) * (1 - f) ** 2 - 1 });
          markers.push({ t: bar.t, side: 'sell' });
        }
        inMarket = want;
      }
    }
    const value = cash + shares * bar.c;
    equityValues[t] = value;
    equity[t] = { t: bar.t, o: value, h: value, l: value, c: value, v: 0 };
  }
  // An open trade is valued at the last close, with only its entry fee paid.
  if (inMarket) trades.push({ entryT, entry, exitT: null, exit: null, ret: (candles[n - 1].c / entry) * (1 - f) - 1 });

  return { equity, markers, trades, stats: statistics(key, candles, equityValues, trades, capital) };
}
