// The figures of the commodities page: gold in francs, ratios and the gold ETF's trading.
import { alignedReturns, pearson } from '../charts/aligned-returns';
import type { Candle } from '../charts/market-types';

/** Grams in a troy ounce. */
const TROY_OUNCE_GRAMS = 31.1035;

const known = (v: number | undefined): v is number => v !== undefined && Number.isFinite(v);

export function goldChfPerOunce(goldUsd: number | undefined, usdChf: number | undefined): number | undefined {
  return known(goldUsd) && known(usdChf) ? goldUsd * usdChf : undefined;
}

export function perKilo(perOunce: number | undefined): number | undefined {
  return known(perOunce) ? (perOunce * 1000) / TROY_OUNCE_GRAMS : undefined;
}

/** How many units of `b` one unit of `a` buys (gold–silver ratio, bitcoin in ounces of gold). */
export function priceRatio(a: number | undefined, b: number | undefined): number | undefined {
  return known(a) && known(b) && b !== 0 ? a / b : undefined;
}

export function spread(a: number | undefined, b: number | undefined): number | undefined {
  return known(a) && known(b) ? a - b : undefined;
}

/** Correlation of the daily returns over the last 90 common days; undefined with fewer than 20. */
export function goldBitcoinCorrelation(gold: readonly Candle[], bitcoin: readonly Candle[]): number | undefined {
  const r = alignedReturns(gold, bitcoin, 90);
  if (r.a.length < 20) return undefined;
  return pearson(r.a, r.b);
}

function averageVolume(candles: readonly Candle[], count: number): number {
  const tail = candles.slice(Math.max(0, candles.length - count));
  let sum = 0;
  for (const c of tail) sum += typeof c.v === 'number' && Number.isFinite(c.v) ? c.v : 0;
  return sum / Math.max(1, Math.min(count, candles.length));
}

/** Volume of the last 20 bars against the last 120, as a change; needs more than 60 bars. */
export function volumeTrend(candles: readonly Candle[]): number | undefined {
  if (candles.length <= 60) return undefined;
  const long = averageVolume(candles, 120);
  if (long === 0) return undefined;
  return averageVolume(candles, 20) / long - 1;
}
