// Account balances: the opening balance plus every booking up to an optional cut-off day.
import type { Account, DateText, Transaction } from '../core/types';

export type Balances = ReadonlyMap<string, number>;

/** How a booking moves money: an income adds, an expense takes, a transfer moves; others are hidden. */
function apply(t: Transaction, slot: ReadonlyMap<string, number>, into: Float64Array): void {
  switch (t.type) {
    case 'income': {
      const i = slot.get(t.accountId);
      if (i !== undefined) into[i] += t.amount;
      break;
    }
    case 'expense': {
      const i = slot.get(t.accountId);
      if (i !== undefined) into[i] -= t.amount;
      break;
    }
    case 'transfer': {
      const from = slot.get(t.accountId);
      if (from !== undefined) into[from] -= t.amount;
      const to = t.toAccountId !== undefined ? slot.get(t.toAccountId) : undefined;
      if (to !== undefined) into[to] += t.amount;
      break;
    }
    default:
      // A booking of a type this version does not know is hidden everywhere, so it moves no money.
      // Bookings of unknown accounts change nothing any view shows.
      break;
  }
}

/**
 * The bookings summed per month (the date's first seven characters) and account, with running
 * totals. A cut-off in month M takes every month before M whole and M's own bookings one by one;
 * a month key compares with M as its dates compare with the cut-off, so this equals comparing
 * every date with the cut-off.
 */
interface Ledger {
  readonly slot: ReadonlyMap<string, number>;
  readonly keys: readonly string[];
  /** Running totals: after[i] = the sum of months keys[0..i]. */
  readonly after: readonly Float64Array[];
  readonly bookings: ReadonlyMap<string, readonly Transaction[]>;
  readonly opening: Float64Array;
  /** Answers already given, by cut-off ("" for none), so that views get the same map again. */
  readonly answers: Map<string, Balances>;
}

function buildLedger(accounts: readonly Account[], transactions: readonly Transaction[]): Ledger {
  const slot = new Map<string, number>();
  accounts.forEach((a, i) => slot.set(a.id, i));
  const n = accounts.length;
  const sums = new Map<string, Float64Array>();
  const bookings = new Map<string, Transaction[]>();
  let key = '';
  let sum: Float64Array | undefined;
  let list: Transaction[] | undefined;
  for (const t of transactions) {
    const date = typeof t.date === 'string' ? t.date : '';
    // Sorted lists keep one month together, so the key is only cut when the month changes.
    if (!sum || !list || key.length !== 7 || !date.startsWith(key)) {
      key = date.slice(0, 7);
      sum = sums.get(key);
      list = bookings.get(key);
      if (!sum || !list) {
        sums.set(key, (sum = new Float64Array(n)));
        bookings.set(key, (list = []));
      }
    }
    apply(t, slot, sum);
    list.push(t);
  }
  const keys = [...sums.keys()].sort();
  const after: Float64Array[] = [];
  let running = new Float64Array(n);
  for (const k of keys) {
    const next = Float64Array.from(running);
    const s = sums.get(k);
    if (s) for (let i = 0; i < n; i++) next[i] += s[i];
    after.push(next);
    running = next;
  }
  return { slot, keys, after, bookings, opening: Float64Array.from(accounts, (a) => a.initialBalance), answers: new Map() };
}

const ledgers = new WeakMap<readonly Transaction[], WeakMap<readonly Account[], Ledger>>();

function ledgerOf(accounts: readonly Account[], transactions: readonly Transaction[]): Ledger {
  let byAccounts = ledgers.get(transactions);
  if (!byAccounts) ledgers.set(transactions, (byAccounts = new WeakMap()));
  let ledger = byAccounts.get(accounts);
  if (!ledger) byAccounts.set(accounts, (ledger = buildLedger(accounts, transactions)));
  return ledger;
}

/** Index of the last key before `month`, or −1. */
function lastKeyBefore(keys: readonly string[], month: string): number {
  let lo = 0;
  let hi = keys.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (keys[mid] < month) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

/** Balance per account identifier; bookings dated after `cutoff` (compared as text) are left out. */
export function accountBalances(
  accounts: readonly Account[],
  transactions: readonly Transaction[],
  cutoff?: DateText,
): Balances {
  const ledger = ledgerOf(accounts, transactions);
  const known = ledger.answers.get(cutoff ?? '');
  if (known) return known;
  const totals = Float64Array.from(ledger.opening);
  if (cutoff === undefined) {
    const all = ledger.after[ledger.after.length - 1];
    if (all) for (let i = 0; i < totals.length; i++) totals[i] += all[i];
  } else {
    const month = cutoff.slice(0, 7);
    const before = lastKeyBefore(ledger.keys, month);
    if (before >= 0) for (let i = 0; i < totals.length; i++) totals[i] += ledger.after[before][i];
    for (const t of ledger.bookings.get(month) ?? []) if (t.date <= cutoff) apply(t, ledger.slot, totals);
  }
  const result = new Map<string, number>();
  accounts.forEach((a, i) => result.set(a.id, totals[i]));
  if (ledger.answers.size > 64) ledger.answers.clear();
  ledger.answers.set(cutoff ?? '', result);
  return result;
}
