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
