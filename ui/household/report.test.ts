import { describe, expect, it } from 'vitest';
import { categoryChanges, changeAgainst, historyScale, monthHistory, signedChange } from './report';
import { monthStats } from './month-stats';
import { householdFixture, tx } from './test-support';

describe('monthly report figures', () => {
  it.each([
    [1000, 0, null],
    [1004, 1000, 0],
    [996, 1000, 0],
    [1100, 1000, 0.1],
    [-50, -100, 0.5],
    [0, 200, -1],
  ])('compares %d with %d as %s', (value, previous, expected) => {
    const d = changeAgainst(value, previous);
    if (expected === null) expect(d).toBeNull();
    else expect(d).toBeCloseTo(expected, 12);
  });

  it('shows a category new this month with its full amount as the change', () => {
    const doc = householdFixture();
    const withApril = [
      ...doc.transactions,
      tx({ type: 'expense', amount: 1000, date: '2024-04-01', accountId: 'chk', categoryId: 'rent' }),
    ];
    const d = { ...doc, transactions: withApril };
    const rows = categoryChanges(monthStats(d, '2024-05'), monthStats(d, '2024-04'));
    expect(rows.map((r) => [r.id, r.delta])).toEqual([
      ['rent', 200],
      ['food', 300],
      ['__none', 70],
    ]);
    expect(rows[0].share).toBeCloseTo(1200 / 1570, 12);
  });

  it.each([
    [0.4, 0.5, '±', 0],
    [-0.49, 0.5, '±', 0],
    [0.6, 0.5, '+', 0.6],
    [-12, 1, '−', 12],
  ])('shows a change of %d with threshold %d as %s%d', (delta, threshold, sign, amount) => {
    expect(signedChange(delta, threshold)).toEqual({ sign, amount });
  });

  it('gives twelve months of income and expense ending with the month', () => {
    const doc = householdFixture();
    const h = monthHistory(doc, '2024-06');
    expect(h).toHaveLength(12);
    expect(h[0].month).toBe('2023-07');
    expect(h.slice(-3)).toEqual([
      { month: '2024-04', income: 7, expense: 0 },
      { month: '2024-05', income: 5040, expense: 1570 },
      { month: '2024-06', income: 0, expense: 10 },
    ]);
    expect(historyScale(h)).toBe(5040);
    expect(historyScale(monthHistory(doc, '2020-01'))).toBe(1);
  });
});
