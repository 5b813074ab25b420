// Small candle series for the script and backtest tests.
import type { Candle } from '../charts/market-types';

const DAY = 86_400_000;

/** One bar per close, a day apart: open half below the close, high and low one above and below. */
export function candlesFromCloses(closes: readonly number[], volumes?: readonly (number | undefined)[]): Candle[] {
  return closes.map((c, i) => ({ t: i * DAY, o: c - 0.5, h: c + 1, l: c - 1, c, v: volumes ? volumes[i] : 100 * (i + 1) }));
}
