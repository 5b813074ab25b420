// Monthly totals of the standing orders: what comes in and goes out every month for sure.
import type { Account, RecurringEntry } from '../core/types';
import { frequencyInfo, isLiquid } from './household-types';

export function monthlyAmount(order: Pick<RecurringEntry, 'amount' | 'frequency'>): number {
  return order.amount * frequencyInfo(order.frequency).monthlyFactor;
}

/** A transfer that moves spendable money into an account that is not spent from. */
export function isSavingsOrder(order: RecurringEntry, accounts: ReadonlyMap<string, Account>): boolean {
  if (order.type !== 'transfer') return false;
  const from = accounts.get(order.accountId);
  const to = order.toAccountId ? accounts.get(order.toAccountId) : undefined;
  // A missing source counts as not liquid, a missing target as liquid: neither is a saving.
  return !!from && isLiquid(from) && !!to && !isLiquid(to);
}

export interface StandingOrderFigures {
  readonly fixedIncome: number;
  readonly fixedCosts: number;
  readonly savingsOrders: number;
  /** fixedIncome − fixedCosts − savingsOrders. */
  readonly free: number;
  /** Monthly sum of the active orders of each group; the transfer group counts every active transfer. */
  readonly groupTotals: { readonly income: number; readonly expense: number; readonly transfer: number };
}

export function standingOrderFigures(
  recurring: readonly RecurringEntry[],
  accounts: readonly Account[],
): StandingOrderFigures {
  const byId = new Map(accounts.map((a) => [a.id, a]));
  let income = 0;
  let expense = 0;
  let transfer = 0;
  let savings = 0;
  for (const order of recurring) {
    if (!order.active) continue;
    const m = monthlyAmount(order);
    if (order.type === 'income') income += m;
    else if (order.type === 'expense') expense += m;
    else if (order.type === 'transfer') {
      transfer += m;
      if (isSavingsOrder(order, byId)) savings += m;
    }
  }
  return {
    fixedIncome: income,
    fixedCosts: expense,
    savingsOrders: savings,
    free: income - expense - savings,
    groupTotals: { income, expense, transfer },
  };
}

/** A group's orders: active before paused, then by amount descending. */
export function sortStandingOrders(orders: readonly RecurringEntry[]): RecurringEntry[] {
  return [...orders].sort((a, b) => Number(b.active) - Number(a.active) || b.amount - a.amount);
}
