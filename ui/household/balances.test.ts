import { describe, expect, it } from 'vitest';
import { accountBalances } from './balances';
import { householdFixture, tx } from './test-support';

describe('accountBalances', () => {
  const doc = householdFixture();

  it('adds every booking up to the cut-off to the opening balances', () => {
    const atEnd = accountBalances(doc.accounts, doc.transactions, '2024-05-31');
    expect(Object.fromEntries(atEnd)).toEqual({
      // 1000 + 7 + 5000 + 40 − 1200 − 20 − 1000 + 200 − 100 − 70 (to an unknown account) − 30
      chk: 3827,
      sav: 5300,
      cash: 150,
      card: -300,
      pen: 20500,
      old: 330,
    });
  });

  it('includes the cut-off day and everything without a cut-off', () => {
    expect(accountBalances(doc.accounts, doc.transactions, '2024-04-30').get('chk')).toBe(1007);
    expect(accountBalances(doc.accounts, doc.transactions).get('chk')).toBe(3817);
  });

  it('ignores bookings of a type it does not know instead of treating them as transfers', () => {
    const only = [tx({ type: 'refund', amount: 999, date: '2024-05-20', accountId: 'chk', toAccountId: 'sav' })];
    const b = accountBalances(doc.accounts, only);
    expect(b.get('chk')).toBe(1000);
    expect(b.get('sav')).toBe(5000);
  });

  it.each(['2024-04-29', '2024-04-30', '2024-05-01', '2024-05-15', '2024-05-31', '2024-06-01', '2025-01-01', '2020-01-01'])(
    'agrees with adding booking by booking up to %s, sorted or not, damaged dates included',
    (cutoff) => {
      const odd = [
        ...doc.transactions,
        tx({ type: 'income', amount: 3, date: '2024-05', accountId: 'chk' }),
        tx({ type: 'income', amount: 5, date: '2024-05-32', accountId: 'sav' }),
        tx({ type: 'expense', amount: 11, date: '', accountId: 'cash' }),
      ];
      for (const list of [odd, [...odd].reverse()]) {
        const expected = new Map(doc.accounts.map((a) => [a.id, a.initialBalance]));
        for (const t of list) {
          if (t.date > cutoff) continue;
          const sign = t.type === 'income' ? 1 : t.type === 'expense' || t.type === 'transfer' ? -1 : 0;
          if (expected.has(t.accountId)) expected.set(t.accountId, (expected.get(t.accountId) ?? 0) + sign * t.amount);
          if (t.type === 'transfer' && t.toAccountId && expected.has(t.toAccountId)) {
            expected.set(t.toAccountId, (expected.get(t.toAccountId) ?? 0) + t.amount);
          }
        }
        const got = accountBalances(doc.accounts, list, cutoff);
        for (const [id, v] of expected) expect(got.get(id)).toBeCloseTo(v, 9);
      }
    },
  );

  it('keeps unknown accounts out of the result', () => {
    expect(accountBalances(doc.accounts, doc.transactions).has('ghost')).toBe(false);
  });

  it('answers again for the same lists and recomputes for a new list', () => {
    const a = accountBalances(doc.accounts, doc.transactions, '2024-05-31');
    expect(accountBalances(doc.accounts, doc.transactions, '2024-05-31')).toBe(a);
    const more = [tx({ type: 'income', amount: 1, date: '2024-05-02', accountId: 'chk' }), ...doc.transactions];
    expect(accountBalances(doc.accounts, more, '2024-05-31').get('chk')).toBe(3828);
  });
});
