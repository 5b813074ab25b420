// The bookings page's list: the shown month's bookings filtered by type and search text,
// grouped by day, with their sums.
import type { Account, Category, DateText, MonthText, Transaction } from '../core/types';
import { bookingsOfMonth } from './month-stats';

export type TypeFilter = 'all' | 'expense' | 'income' | 'transfer';

export interface Lookup {
  readonly accounts: ReadonlyMap<string, Account>;
  readonly categories: ReadonlyMap<string, Category>;
}

export function lookupOf(accounts: readonly Account[], categories: readonly Category[]): Lookup {
  return { accounts: new Map(accounts.map((a) => [a.id, a])), categories: new Map(categories.map((c) => [c.id, c])) };
}

/** What a search looks through: description, note, category, account and the amount as "12.50". */
export function searchLine(t: Transaction, lookup: Lookup): string {
  const category = t.categoryId !== undefined ? lookup.categories.get(t.categoryId)?.name : undefined;
  const account = lookup.accounts.get(t.accountId)?.name;
  return [t.payee ?? '', t.note ?? '', category ?? '', account ?? '', t.amount.toFixed(2)].join(' ').toLowerCase();
}

// Search lines of a month, computed once per list identity and reused for every keystroke.
const lineCache = new WeakMap<readonly Transaction[], WeakMap<Lookup, Map<MonthText, readonly string[]>>>();

function monthLines(transactions: readonly Transaction[], month: MonthText, lookup: Lookup): readonly string[] {
  let byLookup = lineCache.get(transactions);
  if (!byLookup) lineCache.set(transactions, (byLookup = new WeakMap()));
  let byMonth = byLookup.get(lookup);
  if (!byMonth) byLookup.set(lookup, (byMonth = new Map()));
  let lines = byMonth.get(month);
  if (!lines) {
    lines = bookingsOfMonth(transactions, month).map((t) => searchLine(t, lookup));
    byMonth.set(month, lines);
  }
  return lines;
}

export function filterBookings(
  transactions: readonly Transaction[],
  month: MonthText,
  type: TypeFilter,
  search: string,
  lookup: Lookup,
): readonly Transaction[] {
  const all = bookingsOfMonth(transactions, month);
  const needle = search.trim().toLowerCase();
  if (type === 'all' && !needle) return all;
  const lines = needle ? monthLines(transactions, month, lookup) : undefined;
  const out: Transaction[] = [];
  for (let i = 0; i < all.length; i++) {
    const t = all[i];
    if (type !== 'all' && t.type !== type) continue;
    if (lines && !lines[i].includes(needle)) continue;
    out.push(t);
  }
  return out;
}

export function bookingSums(shown: readonly Transaction[]): { income: number; expense: number } {
  let income = 0;
  let expense = 0;
  for (const t of shown) {
    if (t.type === 'income') income += t.amount;
    else if (t.type === 'expense') expense += t.amount;
  }
  return { income, expense };
}

/** One line of the virtualised list: a day heading or a booking. */
export type ListRow = { readonly kind: 'day'; readonly date: DateText } | { readonly kind: 'tx'; readonly tx: Transaction };

/** Day headings before each run of bookings of the same day, in list order. */
export function groupByDay(shown: readonly Transaction[]): ListRow[] {
  const rows: ListRow[] = [];
  let day: DateText | undefined;
  for (const tx of shown) {
    if (tx.date !== day) {
      day = tx.date;
      rows.push({ kind: 'day', date: day });
    }
    rows.push({ kind: 'tx', tx });
  }
  return rows;
}

export function accountName(lookup: Lookup, id: string | undefined): string | undefined {
  return id === undefined ? undefined : lookup.accounts.get(id)?.name;
}

type Words = (german: string) => string;
const asIs: Words = (w) => w;

/**
 * The row's title: description, "Umbuchung" for a bare transfer, the category, or "Ohne Kategorie".
 * `words` translates the fixed words; the user's own texts stay as they are.
 */
export function bookingTitle(t: Transaction, lookup: Lookup, words: Words = asIs): string {
  if (t.payee) return t.payee;
  if (t.type === 'transfer') return words('Umbuchung');
  const c = t.categoryId !== undefined ? lookup.categories.get(t.categoryId) : undefined;
  return c?.name ?? words('Ohne Kategorie');
}

export function bookingSubline(t: Transaction, lookup: Lookup, words: Words = asIs): string {
  let line: string;
  if (t.type === 'transfer') {
    line = `${accountName(lookup, t.accountId) ?? '?'} → ${accountName(lookup, t.toAccountId) ?? '?'}`;
  } else {
    const c = t.categoryId !== undefined ? lookup.categories.get(t.categoryId) : undefined;
    line = [c?.name ?? words('Ohne Kategorie'), accountName(lookup, t.accountId)].filter(Boolean).join(' · ');
  }
  return t.note ? `${line} · ${t.note}` : line;
}
