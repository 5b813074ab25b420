// Dividend history figures and the dividend calculator's projection.
import { addDays } from '../../core/dates';
import { parseAmount } from '../../core/format';
import type { DividendPayment } from '../../charts/market-data';

const YEAR_MS = 31_536_000_000;

function dayMs(date: string): number {
  return Date.parse(`${date.slice(0, 10)}T00:00:00Z`);
}

export interface DividendStats {
  /** Sum of the payments of the last 365 days. */
  readonly trailing: number;
  /** Number of those payments. */
  readonly trailingCount: number;
  /** Calendar year to the sum of its payments, ascending. */
  readonly yearly: readonly { readonly year: number; readonly sum: number }[];
  /** Yearly growth over the complete years, as a fraction; undefined when it cannot be known. */
  readonly growth: number | undefined;
  /** The estimated next ex-date "yyyy-MM-dd", or undefined without payments. */
  readonly nextExDate: string | undefined;
}

/**
 * Growth per year over the complete years (those before `currentYear`): over the last five
 * entries when there are six or more, else over all of them. A base that is zero, negative or
 * missing gives no figure rather than an infinite one.
 */
export function dividendGrowth(yearly: readonly { readonly year: number; readonly sum: number }[], currentYear: number): number | undefined {
  const done = yearly.filter((y) => y.year < currentYear);
  if (done.length < 2) return undefined;
  const last = done[done.length - 1].sum;
  const [first, steps] = done.length >= 6 ? [done[done.length - 6].sum, 5] : [done[0].sum, done.length - 1];
  if (!(first > 0) || !Number.isFinite(last) || last < 0) return undefined;
  const g = (last / first) ** (1 / steps) - 1;
  return Number.isFinite(g) ? g : undefined;
}

export function dividendStats(payments: readonly DividendPayment[], nowMs: number): DividendStats {
  const valid = payments.filter((p) => typeof p.date === 'string' && Number.isFinite(dayMs(p.date)) && Number.isFinite(p.amount));
  const since = nowMs - YEAR_MS;
  const recent = valid.filter((p) => dayMs(p.date) >= since && dayMs(p.date) <= nowMs);
  const byYear = new Map<number, number>();
  for (const p of valid) {
    const year = Number(p.date.slice(0, 4));
    byYear.set(year, (byYear.get(year) ?? 0) + p.amount);
  }
  const yearly = [...byYear.entries()].sort((a, b) => a[0] - b[0]).map(([year, sum]) => ({ year, sum }));
  const currentYear = new Date(nowMs).getUTCFullYear();
  const last = valid.length > 0 ? valid.reduce((a, b) => (b.date > a.date ? b : a)) : undefined;
  return {
    trailing: recent.reduce((s, p) => s + p.amount, 0),
    trailingCount: recent.length,
    yearly,
    growth: dividendGrowth(yearly, currentYear),
    nextExDate: last ? addDays(last.date.slice(0, 10), Math.round(365 / Math.max(1, recent.length))) : undefined,
  };
}

export interface CalculatorInput {
  readonly shares: number;
  readonly growth: number;
  readonly years: number;
  readonly reinvest: boolean;
  /** Dividend per share of the last twelve months. */
  readonly dividend: number;
  /** Current price; 0 without one. */
  readonly price: number;
}

/** Reads the calculator's three fields; blank growth falls back to the history, clamped. */
export function readCalculatorFields(
  fields: { readonly shares: string; readonly growth: string; readonly years: string },
  historicalGrowth: number | undefined,
): { readonly shares: number; readonly growth: number; readonly years: number } {
  const shares = parseAmount(fields.shares);
  const years = parseAmount(fields.years);
  const typedGrowth = parseAmount(fields.growth);
  const fallback = historicalGrowth === undefined ? 0.03 : Math.min(0.15, Math.max(-0.05, historicalGrowth));
  return {
    shares: Number.isNaN(shares) ? 0 : Math.max(0, shares),
    growth: fields.growth.trim() !== '' && !Number.isNaN(typedGrowth) ? typedGrowth / 100 : fallback,
    years: Number.isNaN(years) ? 10 : Math.min(40, Math.max(1, Math.round(years))),
  };
}

export interface ProjectionYear {
  /** 1 … years; the label is the current year plus this. */
  readonly k: number;
  readonly income: number;
}

export interface Projection {
  readonly years: readonly ProjectionYear[];
  readonly total: number;
  readonly finalShares: number;
}

/** Dividends year by year when dividend and price grow alike; reinvested at the grown price. */
export function projectDividends(input: CalculatorInput): Projection {
  let shares = input.shares;
  let q = input.dividend;
  let p = input.price > 0 ? input.price : 0;
  let total = 0;
  const years: ProjectionYear[] = [];
  for (let k = 1; k <= input.years; k++) {
    q *= 1 + input.growth;
    p *= 1 + input.growth;
    const income = shares * q;
    total += income;
    if (input.reinvest && p > 0) shares += income / p;
    years.push({ k, income });
  }
  return { years, total, finalShares: shares };
}
