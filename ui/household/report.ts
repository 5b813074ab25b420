// Figures of the monthly report that compare a month with the one before it.
import type { MonthText, PersistedDocument } from '../core/types';
import { lastMonths, monthStats, type MonthStats } from './month-stats';

/**
 * Relative change against the previous month: null when there is nothing to compare with,
 * 0 when the change is too small to speak of.
 */
export function changeAgainst(value: number, previous: number): number | null {
  if (previous === 0) return null;
  const d = (value - previous) / Math.abs(previous);
  return Math.abs(d) < 0.005 ? 0 : d;
}

export interface CategoryChange {
  readonly id: string;
  readonly name: string;
  readonly amount: number;
  /** Share of the month's expenses, a fraction. */
  readonly share: number;
  /** Amount minus the previous month's amount of the same group (0 when it had none). */
  readonly delta: number;
}

export function categoryChanges(current: MonthStats, previous: MonthStats): CategoryChange[] {
  const before = new Map(previous.expenseByCategory.map((g) => [g.id, g.amount]));
  return current.expenseByCategory.map((g) => ({
    id: g.id,
    name: g.name,
    amount: g.amount,
    share: current.expense > 0 ? g.amount / current.expense : 0,
    delta: g.amount - (before.get(g.id) ?? 0),
  }));
}

/** How a whole-unit change is shown: "±0" below the threshold, else a sign and the rounded amount. */
export function signedChange(delta: number, threshold: number): { readonly sign: '±' | '+' | '−'; readonly amount: number } {
  if (Math.abs(delta) < threshold) return { sign: '±', amount: 0 };
  return { sign: delta > 0 ? '+' : '−', amount: Math.abs(delta) };
}

export interface HistoryColumn {
  readonly month: MonthText;
  readonly income: number;
  readonly expense: number;
}

type Ledger = Pick<PersistedDocument, 'accounts' | 'categories' | 'transactions'>;

export function monthHistory(doc: Ledger, month: MonthText, count = 12): HistoryColumn[] {
  return lastMonths(count, month).map((m) => {
    const s = monthStats(doc, m);
    return { month: m, income: s.income, expense: s.expense };
  });
}

/** The tallest bar's value; at least 1 so that an empty year draws flat bars. */
export function historyScale(history: readonly HistoryColumn[]): number {
  return Math.max(1, ...history.map((h) => Math.max(h.income, h.expense)));
}
