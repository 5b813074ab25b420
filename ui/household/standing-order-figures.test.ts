import { describe, expect, it } from 'vitest';
import { sortStandingOrders, standingOrderFigures } from './standing-order-figures';
import { householdFixture, order } from './test-support';

describe('standingOrderFigures', () => {
  const { accounts } = householdFixture();

  it('turns a weekly income of 100 into 433.33 a month', () => {
    const f = standingOrderFigures([order({ type: 'income', frequency: 'weekly', amount: 100 })], accounts);
    expect(f.fixedIncome).toBeCloseTo(433.333, 3);
    expect(f.free).toBeCloseTo(433.333, 3);
  });

  it('counts only active orders and only liquid-to-non-liquid transfers as savings orders', () => {
    const f = standingOrderFigures(
      [
        order({ type: 'income', amount: 6000 }),
        order({ type: 'expense', amount: 1800 }),
        order({ type: 'expense', amount: 1200, frequency: 'yearly' }),
        order({ type: 'expense', amount: 900, active: false }),
        order({ type: 'transfer', amount: 500, accountId: 'chk', toAccountId: 'pen' }),
        order({ type: 'transfer', amount: 300, accountId: 'chk', toAccountId: 'sav', frequency: 'quarterly' }),
        order({ type: 'transfer', amount: 200, accountId: 'chk', toAccountId: 'cash' }),
        order({ type: 'transfer', amount: 70, accountId: 'gone', toAccountId: 'sav' }),
        order({ type: 'transfer', amount: 60, accountId: 'chk', toAccountId: 'gone' }),
        order({ type: 'transfer', amount: 50, accountId: 'sav', toAccountId: 'chk' }),
      ],
      accounts,
    );
    expect(f.fixedIncome).toBe(6000);
    expect(f.fixedCosts).toBe(1900);
    expect(f.savingsOrders).toBe(600);
    expect(f.free).toBe(3500);
    expect(f.groupTotals.transfer).toBe(500 + 100 + 200 + 70 + 60 + 50);
  });

  it('lists active orders first, then by amount', () => {
    const list = [order({ amount: 10 }), order({ amount: 99, active: false }), order({ amount: 50 })];
    expect(sortStandingOrders(list).map((o) => o.amount)).toEqual([50, 10, 99]);
  });
});
