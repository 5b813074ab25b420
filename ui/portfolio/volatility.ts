// Historical volatility of an underlying from its daily closes.
import type { Candle } from '../charts/market-types';

/** Close-to-close returns of consecutive candles. */
export function dailyReturns(candles: readonly Candle[]): number[] {
  const out: number[] = [];
  for (let i = 1; i < candles.length; i++) out.push(candles[i].c / candles[i - 1].c - 1);
  return out;
}

/** Annualised standard deviation of returns (sample variance); undefined with fewer than 2 returns. */
export function annualisedVolatility(returns: readonly number[], periodsPerYear = 252): number | undefined {
  const n = returns.length;
  if (n < 2) return undefined;
  let mean = 0;
  for (const r of returns) mean += r;
  mean /= n;
  let sq = 0;
  for (const r of returns) sq += (r - mean) * (r - mean);
  return Math.sqrt((sq / (n - 1)) * periodsPerYear);
}
