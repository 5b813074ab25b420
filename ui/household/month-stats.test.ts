import { describe, expect, it } from 'vitest';
import { bookingsOfMonth, lastMonths, monthRange, monthStats, shiftMonth } from './month-stats';
import { describeInZones, householdFixture, tx } from './test-support';

describeInZones('month helpers', () => {
  it.each([
    ['2024-02', '2024-02-01', '2024-02-29'],
    ['2023-02', '2023-02-01', '2023-02-28'],
    ['2024-12', '2024-12-01', '2024-12-31'],
    ['2024-04', '2024-04-01', '2024-04-30'],
  ])('%s runs from %s to %s', (month, first, last) => {
    expect(monthRange(month)).toEqual({ first, last });
  });

  it.each([
    ['2024-01', -1, '2023-12'],
    ['2024-12', 1, '2025-01'],
    ['2024-03', -14, '2023-01'],
    ['2024-03', 0, '2024-03'],
  ])('%s shifted by %i is %s', (month, n, expected) => {
    expect(shiftMonth(month, n)).toBe(expected);
  });

  it('lists the twelve months ending with a month, oldest first', () => {
    const months = lastMonths(12, '2024-03');
    expect(months).toHaveLength(12);
    expect(months[0]).toBe('2023-04');
    expect(months.at(-1)).toBe('2024-03');
  });
});

describe('monthStats', () => {
  const doc = householdFixture();
  const may = monthStats(doc, '2024-05');

  it('sums income, expense, saving and withdrawal of the month', () => {
    expect(may).toMatchObject({ income: 5040, expense: 1570, saved: 1030, withdrawn: 200, rest: 2640 });
    expect(may.savingsRate).toBeCloseTo((5040 - 1570) / 5040, 12);
  });

  it('takes the month from its first to its last day in list order', () => {
    expect(may.txs).toHaveLength(14);
    expect(may.txs[0].date).toBe('2024-05-31');
    expect(may.txs.at(-1)?.date).toBe('2024-05-01');
  });

  it('groups by category, unknown categories as none, largest first', () => {
    expect(may.expenseByCategory.map((g) => [g.id, g.name, g.amount, g.count])).toEqual([
      ['rent', 'Wohnen', 1200, 1],
      ['food', 'Lebensmittel', 300, 1],
      ['__none', 'Ohne Kategorie', 70, 2],
    ]);
    expect(may.expenseByCategory[2].icon).toBe('circle');
    expect(may.incomeByCategory.map((g) => [g.id, g.name, g.amount])).toEqual([
      ['lohn', 'Lohn', 5000],
      ['__none', 'Sonstige Einnahmen', 40],
    ]);
  });

  it('classifies transfers by liquidity, archived accounts included', () => {
    expect(may.savings.map((s) => [s.account.id, s.amount])).toEqual([
      ['sav', 1000],
      ['old', 30],
    ]);
    expect(may.withdrawals.map((s) => [s.account.id, s.amount])).toEqual([['sav', 200]]);
  });

  it('does not count savings transfers into the savings rate', () => {
    const s = monthStats(
      {
        ...doc,
        transactions: [
          tx({ type: 'income', amount: 5000, date: '2024-07-25', accountId: 'chk' }),
          tx({ type: 'expense', amount: 3000, date: '2024-07-02', accountId: 'chk', categoryId: 'rent' }),
          tx({ type: 'transfer', amount: 1000, date: '2024-07-03', accountId: 'chk', toAccountId: 'sav' }),
        ],
      },
      '2024-07',
    );
    expect(s).toMatchObject({ saved: 1000, rest: 1000, savingsRate: 0.4 });
  });

  it('gives zeros for an empty month', () => {
    expect(monthStats(doc, '2023-01')).toMatchObject({ income: 0, expense: 0, saved: 0, rest: 0, savingsRate: 0, txs: [] });
  });

  it('leaves out dates that are no day of the month', () => {
    const odd = [
      tx({ type: 'income', amount: 1, date: '2024-02-30', accountId: 'chk' }),
      tx({ type: 'income', amount: 2, date: '2024-02-29', accountId: 'chk' }),
      tx({ type: 'income', amount: 4, date: '2024-02', accountId: 'chk' }),
    ];
    expect(bookingsOfMonth(odd, '2024-02').map((t) => t.amount)).toEqual([2]);
  });

  it('is computed once per list identity and month', () => {
    expect(monthStats(doc, '2024-05')).toBe(may);
    expect(monthStats({ ...doc, accounts: [...doc.accounts] }, '2024-05')).not.toBe(may);
  });
});
