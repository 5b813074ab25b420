// Month figures: what came in, what went out, what was saved and what is left.
import { addMonthsToMonth, daysInMonth } from '../core/dates';
import type { Account, Category, DateText, MonthText, PersistedDocument, Transaction } from '../core/types';
import { isLiquid } from './household-types';

/** First and last day of a month. */
export function monthRange(month: MonthText): { readonly first: DateText; readonly last: DateText } {
  const year = Number(month.slice(0, 4));
  const m = Number(month.slice(5, 7));
  return { first: `${month}-01`, last: `${month}-${String(daysInMonth(year, m)).padStart(2, '0')}` };
}

export function shiftMonth(month: MonthText, months: number): MonthText {
  return addMonthsToMonth(month, months);
}

/** The `count` months ending with `month`, oldest first. */
export function lastMonths(count: number, month: MonthText): MonthText[] {
  const out: MonthText[] = [];
  for (let i = count - 1; i >= 0; i--) out.push(shiftMonth(month, -i));
  return out;
}

// The store keeps bookings sorted by date, newest first, so a month is one contiguous run that two
// binary searches find. A list out of that order (an old file, a test fixture) is grouped by month
// in one pass instead. Either way the work is done once per list identity and month, never by
// filtering the whole list for each month asked for.
const sortedCache = new WeakMap<readonly Transaction[], boolean>();
const monthCache = new WeakMap<readonly Transaction[], Map<MonthText, readonly Transaction[]>>();
const indexCache = new WeakMap<readonly Transaction[], Map<MonthText, readonly Transaction[]>>();

function newestFirst(list: readonly Transaction[]): boolean {
  let sorted = sortedCache.get(list);
  if (sorted === undefined) {
    sorted = true;
    for (let i = 1; i < list.length; i++) {
      if (!(list[i - 1].date >= list[i].date)) {
        sorted = false;
        break;
      }
    }
    sortedCache.set(list, sorted);
  }
  return sorted;
}

/** First index whose date is not after `date` in a list sorted newest first. */
function firstNotAfter(list: readonly Transaction[], date: DateText): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid].date > date) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** First index whose date is before `date` in a list sorted newest first. */
function firstBefore(list: readonly Transaction[], date: DateText): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid].date >= date) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

function monthIndex(transactions: readonly Transaction[]): Map<MonthText, readonly Transaction[]> {
  let index = indexCache.get(transactions);
  if (index) return index;
  const buckets = new Map<MonthText, Transaction[]>();
  for (const t of transactions) {
    if (typeof t.date !== 'string') continue;
    const key = t.date.slice(0, 7);
    let b = buckets.get(key);
    if (!b) buckets.set(key, (b = []));
    b.push(t);
  }
  index = new Map();
  for (const [key, list] of buckets) {
    // Only dates that lie within the month's first and last day as texts belong to it.
    if (!/^\d{4}-\d{2}$/.test(key)) continue;
    const { first, last } = monthRange(key);
    index.set(key, list.filter((t) => t.date >= first && t.date <= last));
  }
  indexCache.set(transactions, index);
  return index;
}

const NONE: readonly Transaction[] = [];

/** The month's bookings (first to last day, both included) in list order. */
export function bookingsOfMonth(transactions: readonly Transaction[], month: MonthText): readonly Transaction[] {
  let months = monthCache.get(transactions);
  if (!months) monthCache.set(transactions, (months = new Map()));
  let found = months.get(month);
  if (!found) {
    if (newestFirst(transactions)) {
      const { first, last } = monthRange(month);
      const from = firstNotAfter(transactions, last);
      const to = firstBefore(transactions, first);
      found = from < to ? transactions.slice(from, to) : NONE;
    } else {
      found = monthIndex(transactions).get(month) ?? NONE;
    }
    months.set(month, found);
  }
  return found;
}

/** Where bookings dated up to `date` start in a list sorted newest first; 0 for any other list. */
export function startOfDatesUpTo(transactions: readonly Transaction[], date: DateText): number {
  return newestFirst(transactions) ? firstNotAfter(transactions, date) : 0;
}

export interface CategoryGroup {
  /** The category's identifier, or "__none" for bookings without a known category. */
  readonly id: string;
  readonly name: string;
  readonly icon: string;
  readonly category?: Category;
  readonly amount: number;
  readonly count: number;
}

export interface AccountAmount {
  readonly account: Account;
  readonly amount: number;
}

export interface MonthStats {
  readonly txs: readonly Transaction[];
  readonly income: number;
  readonly expense: number;
  /** Moved from liquid to non-liquid accounts. */
  readonly saved: number;
  /** Moved from non-liquid to liquid accounts. */
  readonly withdrawn: number;
  readonly rest: number;
  /** A fraction; 0 without income. */
  readonly savingsRate: number;
  readonly expenseByCategory: readonly CategoryGroup[];
  readonly incomeByCategory: readonly CategoryGroup[];
  readonly savings: readonly AccountAmount[];
  readonly withdrawals: readonly AccountAmount[];
}

export const NO_CATEGORY = '__none';

type Ledger = Pick<PersistedDocument, 'accounts' | 'categories' | 'transactions'>;

interface GroupAcc {
  id: string;
  name: string;
  icon: string;
  category?: Category;
  amount: number;
  count: number;
}

function compute(doc: Ledger, month: MonthText): MonthStats {
  const txs = bookingsOfMonth(doc.transactions, month);
  const accounts = new Map(doc.accounts.map((a) => [a.id, a]));
  const categories = new Map(doc.categories.map((c) => [c.id, c]));
  const expenseGroups = new Map<string, GroupAcc>();
  const incomeGroups = new Map<string, GroupAcc>();
  const savings = new Map<string, { account: Account; amount: number }>();
  const withdrawals = new Map<string, { account: Account; amount: number }>();
  let income = 0;
  let expense = 0;
  let saved = 0;
  let withdrawn = 0;

  const addToGroup = (groups: Map<string, GroupAcc>, t: Transaction, noneName: string) => {
    const category = t.categoryId !== undefined ? categories.get(t.categoryId) : undefined;
    const id = category ? category.id : NO_CATEGORY;
    let g = groups.get(id);
    if (!g) {
      g = category
        ? { id, name: category.name, icon: category.icon, category, amount: 0, count: 0 }
        : { id, name: noneName, icon: 'circle', amount: 0, count: 0 };
      groups.set(id, g);
    }
    g.amount += t.amount;
    g.count += 1;
  };
  const addToAccount = (map: Map<string, { account: Account; amount: number }>, account: Account, amount: number) => {
    const e = map.get(account.id);
    if (e) e.amount += amount;
    else map.set(account.id, { account, amount });
  };

  for (const t of txs) {
    const account = accounts.get(t.accountId);
    if (!account) continue;
    if (t.type === 'income') {
      income += t.amount;
      addToGroup(incomeGroups, t, 'Sonstige Einnahmen');
    } else if (t.type === 'expense') {
      expense += t.amount;
      addToGroup(expenseGroups, t, 'Ohne Kategorie');
    } else if (t.type === 'transfer') {
      const target = t.toAccountId !== undefined ? accounts.get(t.toAccountId) : undefined;
      if (!target) continue;
      const fromLiquid = isLiquid(account);
      const toLiquid = isLiquid(target);
      if (fromLiquid && !toLiquid) {
        saved += t.amount;
        addToAccount(savings, target, t.amount);
      } else if (!fromLiquid && toLiquid) {
        withdrawn += t.amount;
        addToAccount(withdrawals, account, t.amount);
      }
    }
  }

  const byAmount = <T extends { amount: number }>(list: Iterable<T>): T[] =>
    [...list].sort((a, b) => b.amount - a.amount);
  return {
    txs,
    income,
    expense,
    saved,
    withdrawn,
    rest: income + withdrawn - expense - saved,
    savingsRate: income > 0 ? (income - expense) / income : 0,
    expenseByCategory: byAmount(expenseGroups.values()),
    incomeByCategory: byAmount(incomeGroups.values()),
    savings: byAmount(savings.values()),
    withdrawals: byAmount(withdrawals.values()),
  };
}

// Keyed by the identities of the three lists the figures read; the store replaces a list on
// every change, so a stale entry can never be returned.
const statsCache = new WeakMap<
  readonly Transaction[],
  WeakMap<readonly Account[], WeakMap<readonly Category[], Map<MonthText, MonthStats>>>
>();

export function monthStats(doc: Ledger, month: MonthText): MonthStats {
  let a = statsCache.get(doc.transactions);
  if (!a) statsCache.set(doc.transactions, (a = new WeakMap()));
  let c = a.get(doc.accounts);
  if (!c) a.set(doc.accounts, (c = new WeakMap()));
  let m = c.get(doc.categories);
  if (!m) c.set(doc.categories, (m = new Map()));
  let stats = m.get(month);
  if (!stats) {
    stats = compute(doc, month);
    m.set(month, stats);
  }
  return stats;
}
