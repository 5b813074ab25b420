import { describe, expect, it } from 'vitest';
import { annualReturn, bond, bondPresentValue, bondYield, lossRecovery, mortgage, optionValues, positionSize, savingsPlan } from './calculators';
import { readOrZero } from './numbers';

describe('position size', () => {
  it('sizes the defaults so that the stop costs one percent', () => {
    const r = positionSize({ account: 250000, riskPct: 1, entry: 84, stop: 80, target: 94 });
    expect(r).toMatchObject({ shares: 625, positionValue: 52500, risk: 2500, rewardRisk: 2.5, gainAtTarget: 6250 });
    expect(r.shareOfAccount).toBeCloseTo(0.21, 12);
    expect(r.stopDistance).toBeCloseTo(4 / 84, 12);
  });

  it('gives no shares and no reward/risk when entry equals stop, and no shares of an empty account', () => {
    expect(positionSize({ account: 1000, riskPct: 1, entry: 50, stop: 50, target: 60 })).toMatchObject({ shares: 0, rewardRisk: null });
    expect(positionSize({ account: 0, riskPct: 1, entry: 0, stop: 1, target: 2 })).toMatchObject({ shares: 0, shareOfAccount: null, stopDistance: null });
  });
});

describe('options', () => {
  it('prices call and put consistently (put-call parity) and splits intrinsic and time value', () => {
    const now = Date.UTC(2025, 0, 1);
    const { call, put } = optionValues({ spot: 180, strike: 200, days: 90, volPct: 35, ratePct: 2 }, now);
    const T = 90 / 365;
    expect(call.price - put.price).toBeCloseTo(180 - 200 * Math.exp(-0.02 * T), 3);
    expect([call.intrinsic, put.intrinsic]).toEqual([0, 20]);
    expect(call.delta - put.delta).toBeCloseTo(1, 6);
  });
});

describe('savings plan', () => {
  it.each([
    { name: 'no interest', i: { start: 0, monthly: 100, returnPct: 0, years: 2, inflationPct: 0 }, years: 2, final: 2400, paidIn: 2400 },
    { name: 'start capital at 12 % a year', i: { start: 1000, monthly: 0, returnPct: 12, years: 1, inflationPct: 0 }, years: 1, final: 1000 * 1.01 ** 12, paidIn: 1000 },
    // Savings arrive at the end of each month, after interest: 100 × (1.01^12 − 1) / 0.01.
    { name: 'monthly savings at 12 %', i: { start: 0, monthly: 100, returnPct: 12, years: 1, inflationPct: 0 }, years: 1, final: 1268.250301, paidIn: 1200 },
    { name: '0 years count as 1', i: { start: 100, monthly: 10, returnPct: 0, years: 0, inflationPct: 0 }, years: 1, final: 220, paidIn: 220 },
    { name: '75 years count as 60', i: { start: 0, monthly: 1, returnPct: 0, years: 75, inflationPct: 0 }, years: 60, final: 720, paidIn: 720 },
  ])('$name', ({ i, years, final, paidIn }) => {
    const r = savingsPlan(i);
    expect(r.years).toBe(years);
    expect(r.yearly).toHaveLength(years);
    expect(r.final).toBeCloseTo(final, 5);
    expect(r.paidIn).toBe(paidIn);
    expect(r.gains).toBeCloseTo(final - paidIn, 5);
  });

  it('deflates the final value by the inflation over the years', () => {
    const r = savingsPlan({ start: 10000, monthly: 0, returnPct: 0, years: 2, inflationPct: 2 });
    expect(r.purchasingPower).toBeCloseTo(10000 / 1.0404, 8);
  });
});

describe('return and loss recovery', () => {
  it('computes the annual return, total and doubling time', () => {
    const r = annualReturn(100000, 165000, 7);
    expect(r.annual).toBeCloseTo(0.0741604, 7);
    expect(r.total).toBeCloseTo(0.65, 12);
    expect(r.doubling).toBeCloseTo(9.689, 3);
  });

  it.each([
    [0, 100, 5, { annual: null, total: null, doubling: null }],
    [100, 100, 0, { annual: null, total: 0, doubling: null }],
    [100, 80, 2, { total: -0.19999999999999996, doubling: null }],
  ])('start %d, end %d, %d years', (start, end, years, expected) => {
    expect(annualReturn(start, end, years)).toMatchObject(expected);
  });

  it.each([
    [30, 0.4285714, 5.2717, 3.7422],
    [0, 0, null, null],
    [100, null, null, null],
    [150, null, null, null],
  ])('a loss of %d %% needs %s', (loss, gain, at7, at10) => {
    const r = lossRecovery(loss);
    if (gain === null) expect(r.gain).toBeNull();
    else expect(r.gain).toBeCloseTo(gain, 6);
    if (at7 === null) expect([r.yearsAt7, r.yearsAt10]).toEqual([null, null]);
    else {
      expect(r.yearsAt7).toBeCloseTo(at7, 3);
      expect(r.yearsAt10).toBeCloseTo(at10!, 3);
    }
  });
});

describe('mortgage affordability', () => {
  it('computes the defaults: 78.3 % loan-to-value, 36.7 % of income, not affordable', () => {
    const r = mortgage({ price: 1200000, ownFunds: 260000, income: 190000, ratePct: 1.8 });
    expect(r.mortgage).toBe(940000);
    expect(r.loanToValue).toBeCloseTo(0.783333, 6);
    expect(r.amortisation).toBeCloseTo(160000 / 15, 8);
    expect(r.imputedCost).toBeCloseTo(47000 + 12000 + 160000 / 15, 8);
    expect(r.affordability).toBeCloseTo(0.366667, 6);
    expect(r.monthlyCost).toBeCloseTo((16920 + 12000 + 160000 / 15) / 12, 8);
    expect([r.verdict, r.good]).toEqual(['unaffordable', false]);
  });

  it.each([
    { name: 'exactly 20 % own funds is enough', i: { price: 1000000, ownFunds: 200000, income: 400000, ratePct: 2 }, verdict: 'affordable', m: 800000 },
    { name: 'too little own funds', i: { price: 1000000, ownFunds: 150000, income: 900000, ratePct: 2 }, verdict: 'funds', m: 850000 },
    { name: 'own funds above the price', i: { price: 500000, ownFunds: 600000, income: 0, ratePct: 2 }, verdict: 'affordable', m: 0 },
    { name: 'price 0', i: { price: 0, ownFunds: 0, income: 0, ratePct: 2 }, verdict: 'affordable', m: 0 },
    { name: 'a loan without income', i: { price: 1000000, ownFunds: 300000, income: 0, ratePct: 2 }, verdict: 'unaffordable', m: 700000 },
    { name: 'a loan with a negative income', i: { price: 1000000, ownFunds: 300000, income: -5000, ratePct: 2 }, verdict: 'unaffordable', m: 700000 },
  ])('$name', ({ i, verdict, m }) => {
    const r = mortgage(i);
    expect(r.verdict).toBe(verdict);
    expect(r.mortgage).toBe(m);
    expect(Number.isFinite(r.loanToValue)).toBe(true);
    // Without an income there is no ratio to show ("–"), never a 0 that reads as affordable.
    expect(r.affordability === null ? i.income <= 0 : Number.isFinite(r.affordability)).toBe(true);
  });
});

describe('bond', () => {
  it('finds the yield at which the present value meets the price (defaults)', () => {
    const r = bond({ price: 98.5, coupon: 2.25, years: 6 });
    // 2.5225 % found independently by bisection of the present value.
    expect(r.yieldToMaturity).toBeCloseTo(0.0252253, 7);
    expect(bondPresentValue(2.25, 6, r.yieldToMaturity!)).toBeCloseTo(98.5, 8);
    expect(r.currentYield).toBeCloseTo(2.25 / 98.5, 12);
    expect(r.duration).toBeCloseTo(5.67655, 4);
    expect(r.modifiedDuration).toBeCloseTo(5.53689, 4);
  });

  it.each([
    { name: 'at par yields the coupon', i: { price: 100, coupon: 2.25, years: 6 }, y: 0.0225 },
    { name: 'a zero coupon at 100/1.05^5 yields 5 %, duration 5', i: { price: 100 / 1.05 ** 5, coupon: 0, years: 5 }, y: 0.05, duration: 5 },
    { name: 'years below 1 count as 1', i: { price: 100, coupon: 4, years: 0 }, y: 0.04, duration: 1 },
  ])('$name', ({ i, y, duration }) => {
    const r = bond(i);
    expect(r.yieldToMaturity).toBeCloseTo(y, 9);
    if (duration !== undefined) expect(r.duration).toBeCloseTo(duration, 9);
  });

  it('starts Newton at the coupon and stops when the derivative vanishes', () => {
    expect(bondYield(100, 3, 10)).toBeCloseTo(0.03, 12);
    expect(bond({ price: 0, coupon: 0, years: 3 }).currentYield).toBeNull();
  });
});

describe('calculator inputs', () => {
  it.each([
    ['250’000', 250000],
    ["1'200'000", 1200000],
    ['1,8', 1.8],
    ['', 0],
    ['abc', 0],
    ['1e3', 0],
    ['0x10', 0],
  ])('%j reads as %d', (text, value) => {
    expect(readOrZero(text)).toBe(value);
  });
});
