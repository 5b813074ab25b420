import { describe, expect, it } from 'vitest';
import type { PensionProfile } from '../core/types';
import { accountBalances } from '../household/balances';
import { account, tx } from '../household/test-support';
import { readTyped } from './numbers';
import { fieldText, fieldValue, pillar3aBalance, pillar3aFigures, pillar3aMaximum, pillar3aPaid, projection } from './pension';

const profile = (fields: Partial<PensionProfile>): PensionProfile => ({ retirementAge: 65, employedWithPk: true, ...fields });

describe('pillar 3a maximum', () => {
  it.each([
    { name: 'with a pension fund', p: { employedWithPk: true, grossIncome: 300000 }, max: 7258 },
    { name: 'without, no income', p: { employedWithPk: false }, max: 36288 },
    { name: 'without, income 0', p: { employedWithPk: false, grossIncome: 0 }, max: 36288 },
    { name: 'without, income 100 000', p: { employedWithPk: false, grossIncome: 100000 }, max: 20000 },
    { name: 'without, income 200 000', p: { employedWithPk: false, grossIncome: 200000 }, max: 36288 },
  ])('$name: $max', ({ p, max }) => {
    expect(pillar3aMaximum(profile(p))).toBe(max);
  });
});

describe('pillar 3a paid and saving', () => {
  const accounts = [account({ id: 'giro' }), account({ id: '3a', type: 'pension' }), account({ id: '3b', type: 'pension', archived: true })];
  const transactions = [
    tx({ type: 'transfer', amount: 3000, date: '2025-02-27', accountId: 'giro', toAccountId: '3a' }),
    tx({ type: 'transfer', amount: 5000, date: '2025-11-27', accountId: 'giro', toAccountId: '3b' }),
    tx({ type: 'transfer', amount: 900, date: '2024-12-31', accountId: 'giro', toAccountId: '3a' }),
    tx({ type: 'expense', amount: 700, date: '2025-03-01', accountId: '3a' }),
  ];
  it.each([
    { name: 'from transfers into pension accounts of the year', taxYears: [], paid: 8000, manual: false },
    { name: 'a record without pillar3a falls back to transfers', taxYears: [{ year: 2025, checklist: {}, notes: '' }], paid: 8000, manual: false },
    { name: 'pillar3a 0 entered by hand wins over transfers', taxYears: [{ year: 2025, checklist: {}, notes: '', pillar3a: 0 }], paid: 0, manual: true },
    { name: 'another year’s record does not count', taxYears: [{ year: 2024, checklist: {}, notes: '', pillar3a: 1 }], paid: 8000, manual: false },
  ])('$name', ({ taxYears, paid, manual }) => {
    expect(pillar3aPaid({ accounts, transactions, taxYears }, 2025)).toEqual({ paid, manual });
  });

  it.each([
    { name: 'with pension fund, 8000 paid, no rate', paid: 8000, p: {}, open: 0, saving: 7258 * 0.25 },
    { name: 'with pension fund, 3000 paid at 27 %', paid: 3000, p: { marginalTaxRate: 0.27 }, open: 4258, saving: 810 },
    { name: 'without pension fund, nothing paid', paid: 0, p: { employedWithPk: false }, open: 36288, saving: 0 },
    { name: 'without, income 100 000, 25 000 paid', paid: 25000, p: { employedWithPk: false, grossIncome: 100000, marginalTaxRate: 0.3 }, open: 0, saving: 6000 },
  ])('$name', ({ paid, p, open, saving }) => {
    const f = pillar3aFigures({ paid, manual: false }, profile(p));
    expect(f.open).toBe(open);
    expect(f.saving).toBeCloseTo(saving, 9);
  });

  it('takes the 3a balance from pension accounts, else the figure entered', () => {
    const balances = accountBalances(accounts, []);
    expect(pillar3aBalance(accounts, balances, { pillar3aBalance: 41500 })).toBe(41500);
    expect(pillar3aBalance(accounts, accountBalances(accounts, transactions), { pillar3aBalance: 41500 })).toBe(3000 + 900 - 700 + 5000);
  });
});

describe('three-pillar projection', () => {
  it('projects the 3a capital with compound growth', () => {
    const p = projection(profile({ birthYear: 1990, ahvPensionMonthly: 2300, pkPensionMonthly: 2900, targetIncomeMonthly: 7000 }), 0, 7258, 2025);
    expect(p.years).toBe(30);
    // 7258 × ((1.03^30 − 1) / 0.03) = 7258 × 47.575415…
    expect(p.capital).toBeCloseTo(345302.36, 1);
    expect(p.pillar3).toBeCloseTo(1438.76, 2);
    expect(p.gap).toBeCloseTo(7000 - 2300 - 2900 - 1438.76, 2);
  });

  it('adds the payments without growth at a return of 0', () => {
    const p = projection(profile({ birthYear: 1980, expectedReturn: 0, retirementAge: 64 }), 20000, 7258, 2025);
    expect(p.years).toBe(19);
    expect(p.capital).toBe(20000 + 7258 * 19);
  });

  it('grows an existing balance and never counts negative years', () => {
    expect(projection(profile({ birthYear: 1995, expectedReturn: 0.05 }), 10000, 0, 2025).capital).toBeCloseTo(10000 * Math.pow(1.05, 35), 6);
    expect(projection(profile({ birthYear: 1950 }), 1000, 7258, 2025)).toMatchObject({ years: 0, capital: 1000 });
  });

  it('has no capital without a birth year, and a surplus shows as a negative gap', () => {
    const p = projection(profile({ ahvPensionMonthly: 3000, pkPensionMonthly: 3000, targetIncomeMonthly: 5000 }), 50000, 7258, 2025);
    expect([p.age, p.years, p.capital, p.pillar3, p.gap]).toEqual([null, null, null, 0, -1000]);
  });
});

describe('number fields', () => {
  it.each([
    ['', false, undefined],
    ['abc', false, undefined],
    ['1e3', false, undefined],
    ['118’000', false, 118000],
    ['27', true, 0.27],
    ['3,5', true, 0.035],
  ])('%j (percent %s) stores %s', (text, pct, stored) => {
    expect(fieldValue(readTyped(text), pct)).toBe(stored);
  });

  it('shows fractions as percent without binary residue', () => {
    expect(fieldText(0.035, true, 2)).toBe('3.5');
    expect(fieldText(0.07, true, 2)).toBe('7');
    expect(fieldText(0.2749, true, 1)).toBe('27.5');
    expect(fieldText(undefined, true)).toBe('');
  });
});
