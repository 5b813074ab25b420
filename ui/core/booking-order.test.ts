import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { compareBookings, withBookings } from './booking-order';
import type { Transaction } from './types';

const booking = fc.record({
  id: fc.uuid(),
  date: fc.constantFrom('2026-01-01', '2026-01-02', '2026-02-01'),
  createdAt: fc.constantFrom('2026-01-01T08:00:00.000Z', '2026-01-01T09:00:00.000Z'),
}).map((r) => ({ ...r, type: 'expense', amount: 1, accountId: 'a' }) as Transaction);

/** The rule itself: new bookings in front, then one stable sort of everything. */
const reference = (added: Transaction[], list: Transaction[]) => [...added, ...list].sort(compareBookings);

describe('withBookings', () => {
  it('gives what a stable sort of the new bookings followed by the old ones gives, sorted or not', () => {
    fc.assert(
      fc.property(fc.array(booking, { maxLength: 6 }), fc.array(booking, { maxLength: 10 }), fc.boolean(), (added, list, presort) => {
        const old = presort ? [...list].sort(compareBookings) : list;
        expect(withBookings(added, old).map((t) => t.id)).toEqual(reference(added, old).map((t) => t.id));
      }),
      { numRuns: 300 },
    );
  }, 60_000);
});
