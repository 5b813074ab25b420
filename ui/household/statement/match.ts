// From statement entries to proposed bookings: the category each entry probably belongs to, and
// which entries are already in the document (imported before, or typed by hand).
import type { Category, DateText, Transaction } from '../../core/types';
import type { StatementEntry } from './types';

/** A rule the user keeps: a counterparty containing `match` goes to `categoryId`. */
export interface ImportRule {
  readonly match: string;
  readonly categoryId: string;
}

export interface ProposedBooking {
  readonly entry: StatementEntry;
  readonly type: 'income' | 'expense';
  readonly amount: number;
  readonly categoryId?: string;
  /** The booking already in the document that this entry repeats. */
  readonly duplicateOf?: string;
  /** Why the entry cannot be booked as it is (German), e.g. a currency other than the document's. */
  readonly problem?: string;
}

/** Days between two bank and hand dates that still count as the same booking. */
export const DATE_TOLERANCE_DAYS = 3;

const normalise = (s: string | undefined) =>
  (s ?? '')
    .toLowerCase()
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^a-z0-9]+/g, ' ')
    .trim();

const firstWord = (party: string) => `word:${party.split(' ')[0]}`;

const dayNumber = (d: DateText) => Math.floor(Date.parse(`${d}T00:00:00Z`) / 86_400_000);

/** The same party when one name contains the other (a bank adds the town, a person shortens). */
function sameParty(a: string, b: string): boolean {
  const x = normalise(a);
  const y = normalise(b);
  if (x === '' || y === '') return x === y || x === '' || y === '';
  return x.includes(y) || y.includes(x);
}

function categoryFor(entry: StatementEntry, byParty: ReadonlyMap<string, string>, rules: readonly ImportRule[], kind: string, categories: ReadonlyMap<string, Category>): string | undefined {
  const party = normalise(entry.counterparty);
  const fits = (id: string | undefined) => id !== undefined && categories.get(id)?.kind === kind;
  // The same name, else the same first word ("Migros" and "Migros Zürich").
  const earlier = party ? (byParty.get(party) ?? byParty.get(firstWord(party))) : undefined;
  if (fits(earlier)) return earlier;
  const haystack = `${party} ${normalise(entry.reference)}`;
  for (const r of rules) {
    const m = normalise(r.match);
    if (m && haystack.includes(m) && fits(r.categoryId)) return r.categoryId;
  }
  return undefined;
}

export function proposeBookings(
  entries: readonly StatementEntry[],
  accountId: string,
  transactions: readonly Transaction[],
  categories: readonly Category[],
  rules: readonly ImportRule[],
  currency: string,
): ProposedBooking[] {
  const onAccount = transactions.filter((t) => t.accountId === accountId && (t.type === 'income' || t.type === 'expense'));
  const byRef = new Map<string, string>();
  for (const t of onAccount) if (t.bankRef) byRef.set(t.bankRef, t.id);
  // The latest category used for each party, newest bookings first in the store's order.
  const byParty = new Map<string, string>();
  for (const t of transactions) {
    const party = normalise(t.payee);
    if (!party || !t.categoryId) continue;
    if (!byParty.has(party)) byParty.set(party, t.categoryId);
    if (!byParty.has(firstWord(party))) byParty.set(firstWord(party), t.categoryId);
  }
  const categoryById = new Map(categories.map((c) => [c.id, c]));
  // Bookings without a bank reference, by amount in cents and direction, to pair with entries.
  const loose = new Map<string, Transaction[]>();
  for (const t of onAccount) {
    if (t.bankRef) continue;
    const key = `${t.type}:${Math.round(t.amount * 100)}`;
    (loose.get(key) ?? loose.set(key, []).get(key)!).push(t);
  }
  const taken = new Set<string>();

  return entries.map((entry) => {
    const type = entry.amount >= 0 ? 'income' : 'expense';
    const amount = Math.abs(entry.amount);
    const base = { entry, type, amount } as const;
    if (entry.currency && entry.currency !== currency) {
      return { ...base, problem: `Betrag in ${entry.currency}: Buchungen werden in ${currency} geführt.` };
    }
    const categoryId = categoryFor(entry, byParty, rules, type, categoryById);
    const withCategory = categoryId ? { ...base, categoryId } : base;
    const refMatch = entry.bankRef ? byRef.get(entry.bankRef) : undefined;
    if (refMatch && !taken.has(refMatch)) {
      taken.add(refMatch);
      return { ...withCategory, duplicateOf: refMatch };
    }
    const day = dayNumber(entry.date);
    const twin = (loose.get(`${type}:${Math.round(amount * 100)}`) ?? []).find(
      (t) => !taken.has(t.id) && Math.abs(dayNumber(t.date) - day) <= DATE_TOLERANCE_DAYS && sameParty(t.payee ?? '', entry.counterparty),
    );
    if (twin) {
      taken.add(twin.id);
      return { ...withCategory, duplicateOf: twin.id };
    }
    return withCategory;
  });
}
