// Comparison series aligned bar by bar with the main series.
import type { Candle } from '../market-types';

const DAY_MS = 86_400_000;

/**
 * The comparison closes at each main bar: the bar with the same key (its time intraday, its UTC
 * day otherwise), else the last earlier close carried forward over days the series did not
 * trade; null before its first bar.
 */
export function alignComparison(main: readonly Candle[], other: readonly Candle[], intraday: boolean): (number | null)[] {
  const key = intraday ? (t: number) => t : (t: number) => Math.floor(t / DAY_MS);
  const out: (number | null)[] = new Array(main.length);
  let j = 0;
  let last: number | null = null;
  for (let i = 0; i < main.length; i++) {
    const k = key(main[i].t);
    while (j < other.length && key(other[j].t) <= k) {
      last = other[j].c;
      j++;
    }
    out[i] = last;
  }
  return out;
}
