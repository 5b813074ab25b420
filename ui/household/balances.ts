// Account balances: the opening balance plus every booking up to an optional cut-off day.
import type { Account, DateText, Transaction } from '../core/types';

export type Balances = ReadonlyMap<string, number>;

function compute(accounts: readonly Account[], transactions: readonly Transaction[], cutoff?: DateText): Balances {
  const result = new Map<string, number>();
  for (const a of accounts) result.set(a.id, a.initialBalance);
  const add = (id: string | undefined, delta: number) => {
    if (id === undefined) return;
    const v = result.get(id);
    // Bookings of unknown accounts change nothing any view shows.
    if (v !== undefined) result.set(id, v + delta);
  };
  for (const t of transactions) {
    if (cutoff !== undefined && t.date > cutoff) continue;
    switch (t.type) {
      case 'income':
        add(t.accountId, t.amount);
        break;
      case 'expense':
        add(t.accountId, -t.amount);
        break;
      case 'transfer':
        add(t.accountId, -t.amount);
        add(t.toAccountId, t.amount);
        break;
      default:
        // A booking of a type this version does not know is hidden everywhere, so it moves no money.
        break;
    }
  }
  return result;
}

// Views ask for the same few cut-offs over and over; the lists are replaced on every change,
// so their identities are the cache key.
const cache = new WeakMap<readonly Transaction[], WeakMap<readonly Account[], Map<string, Balances>>>();

/** Balance per account identifier; bookings dated after `cutoff` are left out. */
export function accountBalances(
  accounts: readonly Account[],
  transactions: readonly Transaction[],
  cutoff?: DateText,
): Balances {
  let byAccounts = cache.get(transactions);
  if (!byAccounts) cache.set(transactions, (byAccounts = new WeakMap()));
  let byCutoff = byAccounts.get(accounts);
  if (!byCutoff) byAccounts.set(accounts, (byCutoff = new Map()));
  const key = cutoff ?? '';
  let hit = byCutoff.get(key);
  if (!hit) {
    hit = compute(accounts, transactions, cutoff);
    if (byCutoff.size > 32) byCutoff.clear();
    byCutoff.set(key, hit);
  }
  return hit;
}
