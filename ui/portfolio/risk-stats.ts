// Statistics behind the portfolio's risk figures. Return lists are daily simple returns.
import type { Candle } from '../charts/market-types';

const DAY_MS = 86_400_000;

export function mean(values: readonly number[]): number {
  if (values.length === 0) return 0;
  let s = 0;
  for (const v of values) s += v;
  return s / values.length;
}

/** Sample covariance of the last n values of both lists, n being the shorter length; 0 below 2. */
export function covariance(a: readonly number[], b: readonly number[]): number {
  const n = Math.min(a.length, b.length);
  if (n < 2) return 0;
  const xa = a.slice(a.length - n);
  const xb = b.slice(b.length - n);
  const ma = mean(xa);
  const mb = mean(xb);
  let s = 0;
  for (let i = 0; i < n; i++) s += (xa[i] - ma) * (xb[i] - mb);
  return s / (n - 1);
}

export function correlation(a: readonly number[], b: readonly number[]): number {
  const d = Math.sqrt(covariance(a, a) * covariance(b, b));
  return d > 0 ? covariance(a, b) / d : 0;
}

/** The largest fall from a running peak, as a fraction (0 or negative). */
export function maxDrawdown(path: readonly number[]): number {
  let peak = Number.NEGATIVE_INFINITY;
  let dd = 0;
  for (const v of path) {
    peak = Math.max(peak, v);
    if (peak > 0) dd = Math.min(dd, v / peak - 1);
  }
  return dd;
}

/** Historical value at risk and expected shortfall as positive fractions; null with fewer than 20 returns. */
export function historicalVarEs(returns: readonly number[], level = 0.95): { var: number; es: number } | null {
  if (returns.length < 20) return null;
  const sorted = [...returns].sort((x, y) => x - y);
  const k = Math.floor((1 - level) * sorted.length + 1e-9);
  return { var: -sorted[k], es: -mean(sorted.slice(0, Math.max(1, k))) };
}

/**
 * Daily returns of several histories over the UTC days on which all of them have a close, so a
 * Swiss share, a US share and a coin are never paired across different days. A return spans the
 * gap between two such common days.
 */
export function alignedReturns(histories: readonly (readonly Candle[])[]): { days: number[]; returns: number[][] } {
  if (histories.length === 0) return { days: [], returns: [] };
  const closes = histories.map((h) => {
    const byDay = new Map<number, number>();
    for (const c of h) if (Number.isFinite(c.t) && Number.isFinite(c.c) && c.c > 0) byDay.set(Math.floor(c.t / DAY_MS), c.c);
    return byDay;
  });
  const [first, ...rest] = closes;
  const days = [...first.keys()].filter((d) => rest.every((m) => m.has(d))).sort((x, y) => x - y);
  const returns = closes.map((m) => {
    const out: number[] = [];
    for (let i = 1; i < days.length; i++) out.push(m.get(days[i])! / m.get(days[i - 1])! - 1);
    return out;
  });
  return { days: days.slice(1), returns };
}
