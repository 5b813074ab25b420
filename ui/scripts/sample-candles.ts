// The candles a script is checked against when the caller has none: 300 daily bars ending now,
// computed from a sine and fixed integers, so the prices are the same every time.
import type { Candle } from '../charts/market-types';

const DAY = 86_400_000;
export const SAMPLE_BARS = 300;

export function sampleCandles(now: number = Date.now()): Candle[] {
  const out: Candle[] = [];
  let price = 100;
  for (let n = 0; n < SAMPLE_BARS; n++) {
    const previous = price;
    price = price * (1 + Math.sin(n / 9) * 0.01 + (((n * 7919) % 13) - 6) / 600);
    out.push({
      t: now - (SAMPLE_BARS - n) * DAY,
      o: previous,
      h: Math.max(previous, price) * 1.01,
      l: Math.min(previous, price) * 0.99,
      c: price,
      v: 100_000 + (n % 17) * 10_000,
    });
  }
  return out;
}
