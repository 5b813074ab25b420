import { describe, expect, it } from 'vitest';
import { discountedCashFlow, readPercentField } from './dcf';

const base = { freeCashFlow: 100, netDebt: 0, shares: 10, growth: 0, discount: 0.1, terminalGrowth: 0 };

describe('discountedCashFlow', () => {
  it('values a flat cash flow of 100 at 10 % as 100 per share', () => {
    const r = discountedCashFlow(base)!;
    expect(r.perShare).toBeCloseTo(100, 8);
    // ten discounted years plus 100 / 0.1 discounted ten years
    expect(r.presentValue).toBeCloseTo(614.4567, 3);
    expect(r.terminalValue).toBeCloseTo(385.5433, 3);
    expect(r.terminalShare).toBeCloseTo(0.3855, 4);
  });

  it.each([
    ['net debt lowers the value per share', { netDebt: 200 }, 80],
    ['net cash raises it', { netDebt: -100 }, 110],
    ['twice the shares halve it', { shares: 20 }, 50],
    ['5 % growth in years 1–10 and after', { growth: 0.05, terminalGrowth: 0.05 }, 210],
  ])('%s', (_name, change, perShare) => {
    expect(discountedCashFlow({ ...base, ...change })!.perShare).toBeCloseTo(perShare, 6);
  });

  it.each([
    ['discount equal to perpetual growth', { discount: 0.02, terminalGrowth: 0.02 }],
    ['discount below perpetual growth', { discount: 0.01, terminalGrowth: 0.02 }],
    ['no shares', { shares: 0 }],
    ['an unreadable field', { growth: Number.NaN }],
  ])('gives no result for %s', (_name, change) => {
    expect(discountedCashFlow({ ...base, ...change })).toBeNull();
  });
});

describe('readPercentField', () => {
  it.each([
    ['6', 0.06],
    ['2,5', 0.025],
    [' 8.0 ', 0.08],
    ['', 0],
    ['-1', -0.01],
  ])('reads %j as %s', (text, value) => {
    expect(readPercentField(text)).toBeCloseTo(value, 12);
  });

  it.each(['abc', '5%x', '1.2.3'])('refuses %j', (text) => {
    expect(readPercentField(text)).toBeNaN();
  });
});
