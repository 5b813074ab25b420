// Helpers for the household's unit tests: record builders and runs under several time zones.
import { afterAll, beforeAll, describe, expect, vi } from 'vitest';
import type { Account, Category, RecurringEntry, Transaction } from '../core/types';

/** Zones on both sides of UTC, far enough apart that a day read through local time would shift. */
const ZONES = [
  { zone: 'America/New_York', januaryOffset: 300 },
  { zone: 'Pacific/Auckland', januaryOffset: -780 },
] as const;

/** Runs the same cases once per time zone; the zone switch itself is checked, not assumed. */
export function describeInZones(name: string, body: () => void): void {
  describe.each(ZONES)(`${name} in $zone`, ({ zone, januaryOffset }) => {
    beforeAll(() => {
      vi.stubEnv('TZ', zone);
      expect(new Date(Date.UTC(2024, 0, 15)).getTimezoneOffset()).toBe(januaryOffset);
    });
    afterAll(() => {
      vi.unstubAllEnvs();
    });
    body();
  });
}

let seq = 0;

export function account(fields: Partial<Account> & Pick<Account, 'id'>): Account {
  return { name: fields.id, type: 'checking', initialBalance: 0, createdAt: '2024-01-01T00:00:00.000Z', ...fields };
}

export function category(fields: Partial<Category> & Pick<Category, 'id'>): Category {
  return { name: fields.id, kind: 'expense', icon: 'tag', ...fields };
}

export function tx(fields: Partial<Transaction> & Pick<Transaction, 'type' | 'amount' | 'date' | 'accountId'>): Transaction {
  seq += 1;
  return { id: `t${seq}`, createdAt: '2024-01-01T00:00:00.000Z', ...fields };
}

export function order(fields: Partial<RecurringEntry>): RecurringEntry {
  seq += 1;
  return {
    id: `r${seq}`,
    name: 'Miete',
    type: 'expense',
    amount: 100,
    accountId: 'chk',
    frequency: 'monthly',
    startDate: '2024-01-31',
    nextDate: fields.startDate ?? '2024-01-31',
    active: true,
    ...fields,
  };
}

/**
 * A small household for May 2024: salary, rent, groceries on the credit card, a savings transfer,
 * a withdrawal, transfers that are neither, bookings of unknown accounts and of an unknown type.
 */
export function householdFixture() {
  const accounts: Account[] = [
    account({ id: 'chk', name: 'Privatkonto', type: 'checking', initialBalance: 1000 }),
    account({ id: 'sav', name: 'Sparkonto', type: 'savings', initialBalance: 5000 }),
    account({ id: 'cash', name: 'Bargeld', type: 'cash', initialBalance: 100 }),
    account({ id: 'card', name: 'Kreditkarte', type: 'credit' }),
    account({ id: 'pen', name: 'Säule 3a', type: 'pension', initialBalance: 20000 }),
    account({ id: 'old', name: 'Altes Sparheft', type: 'savings', initialBalance: 300, archived: true }),
  ];
  const categories: Category[] = [
    category({ id: 'lohn', name: 'Lohn', kind: 'income', icon: 'briefcase' }),
    category({ id: 'rent', name: 'Wohnen', icon: 'home' }),
    category({ id: 'food', name: 'Lebensmittel', icon: 'shopping-cart' }),
  ];
  const transactions: Transaction[] = [
    tx({ type: 'expense', amount: 10, date: '2024-06-01', accountId: 'chk', categoryId: 'food' }),
    tx({ type: 'expense', amount: 20, date: '2024-05-31', accountId: 'chk', categoryId: 'deleted' }),
    tx({ type: 'transfer', amount: 200, date: '2024-05-28', accountId: 'sav', toAccountId: 'chk' }),
    tx({ type: 'transfer', amount: 1000, date: '2024-05-26', accountId: 'chk', toAccountId: 'sav' }),
    tx({ type: 'income', amount: 5000, date: '2024-05-25', accountId: 'chk', categoryId: 'lohn', payee: 'Lohn Mai' }),
    tx({ type: 'income', amount: 40, date: '2024-05-22', accountId: 'chk' }),
    tx({ type: 'refund', amount: 999, date: '2024-05-20', accountId: 'chk' }),
    tx({ type: 'income', amount: 80, date: '2024-05-20', accountId: 'ghost', categoryId: 'lohn' }),
    tx({ type: 'transfer', amount: 70, date: '2024-05-18', accountId: 'chk', toAccountId: 'ghost' }),
    tx({ type: 'transfer', amount: 500, date: '2024-05-16', accountId: 'sav', toAccountId: 'pen' }),
    tx({ type: 'transfer', amount: 100, date: '2024-05-15', accountId: 'chk', toAccountId: 'cash' }),
    tx({ type: 'expense', amount: 50, date: '2024-05-12', accountId: 'cash' }),
    tx({ type: 'expense', amount: 300, date: '2024-05-10', accountId: 'card', categoryId: 'food', note: 'Migros; "Bio"' }),
    tx({ type: 'transfer', amount: 30, date: '2024-05-05', accountId: 'chk', toAccountId: 'old' }),
    tx({ type: 'expense', amount: 1200, date: '2024-05-01', accountId: 'chk', categoryId: 'rent', payee: 'Miete' }),
    tx({ type: 'income', amount: 7, date: '2024-04-30', accountId: 'chk' }),
  ];
  return { accounts, categories, transactions };
}
