// Daily returns of two series paired by calendar day, for correlations and comparisons.
import type { Candle } from './market-types';

const DAY_MS = 86_400_000;

/**
 * The returns of both series over the UTC days both traded, oldest first, cut to the last `limit`.
 * Closes are paired by day before any return is taken, so a gap in one series never pairs one
 * day's move with another day's, and series of different lengths line up by date, not by index.
 */
export function alignedReturns(
  a: readonly Candle[],
  b: readonly Candle[],
  limit = Number.POSITIVE_INFINITY,
): { readonly a: number[]; readonly b: number[] } {
  const byDay = new Map<number, number>();
  for (const c of b) byDay.set(Math.floor(c.t / DAY_MS), c.c);
  const pairs: [number, number][] = [];
  for (const c of a) {
    const other = byDay.get(Math.floor(c.t / DAY_MS));
    if (other !== undefined) pairs.push([c.c, other]);
  }
  const ra: number[] = [];
  const rb: number[] = [];
  for (let i = 1; i < pairs.length; i++) {
    const [pa, pb] = pairs[i - 1];
    const [ca, cb] = pairs[i];
    if (pa === 0 || pb === 0) continue;
    ra.push(ca / pa - 1);
    rb.push(cb / pb - 1);
  }
  const from = Math.max(0, ra.length - limit);
  return { a: ra.slice(from), b: rb.slice(from) };
}

/** Pearson correlation of two equally long lists; a zero denominator counts as 1. */
export function pearson(a: readonly number[], b: readonly number[]): number {
  const n = Math.min(a.length, b.length);
  if (n === 0) return 0;
  let ma = 0;
  let mb = 0;
  for (let i = 0; i < n; i++) {
    ma += a[i];
    mb += b[i];
  }
  ma /= n;
  mb /= n;
  let num = 0;
  let da = 0;
  let db = 0;
  for (let i = 0; i < n; i++) {
    num += (a[i] - ma) * (b[i] - mb);
    da += (a[i] - ma) ** 2;
    db += (b[i] - mb) ** 2;
  }
  const den = Math.sqrt(da * db);
  return num / (den === 0 ? 1 : den);
}
