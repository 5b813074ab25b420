import { describe, expect, it } from 'vitest';
import type { Quote } from './market-types';
import { bestMarks, compareSections, type CompareInput } from './compare-rows';

describe('bestMarks', () => {
  it.each([
    ['the largest of a "high" row', [1, 3, 2], 'high', [false, true, false]],
    ['every value equal to the best', [3, 1, 3], 'high', [true, false, true]],
    ['the smallest positive of a "low" row', [12, -5, 8], 'low', [false, false, true]],
    ['nothing when fewer than two values compete', [12, undefined, undefined], 'high', [false, false, false]],
    ['nothing when only one positive value is in a "low" row', [-3, 15], 'low', [false, false]],
    ['negative growth in a "high" row', [-0.1, -0.3], 'high', [true, false]],
    ['nothing in a row without best value', [1, 2], 'none', [false, false]],
    ['nothing for values that are not finite', [Number.NaN, Infinity, 2], 'high', [false, false, false]],
  ] as const)('marks %s', (_name, values, best, marks) => {
    expect(bestMarks(values, best)).toEqual(marks);
  });
});

describe('compareSections', () => {
  const row = (label: string) => compareSections.flatMap((s) => s.rows).find((r) => r.label === label)!;
  const quote = (price: number, changePct = 0): Quote => ({ symbol: 'X', price, change: 0, changePct, prevClose: price, currency: 'CHF', time: 0 });

  it('takes the valuation first and the profile as fallback', () => {
    const input: CompareInput = { profile: { pe: 20, marketCap: 5e9 }, fundamentals: { valuation: { pe: 18 } } };
    expect(row('KGV').value(input)).toBe(18);
    expect(row('Börsenwert').value(input)).toBe(5e9);
  });

  it('derives the target potential, today and the buy ratings', () => {
    const input: CompareInput = { quote: quote(80, 1.25), profile: { ratings: { targetPrice: 100, strongBuy: 3, buy: 4, hold: 9 } } };
    expect(row('Kursziel-Potenzial').value(input)).toBeCloseTo(0.25, 12);
    expect(row('Heute').value(input)).toBeCloseTo(0.0125, 12);
    expect(row('Analysten (Kaufen)').value(input)).toBe(7);
  });

  it('has no potential without a price and no buy count without ratings', () => {
    const input: CompareInput = { quote: quote(0), profile: { ratings: { targetPrice: 100 } } };
    expect(row('Kursziel-Potenzial').value(input)).toBeUndefined();
    expect(row('Analysten (Kaufen)').value({})).toBeUndefined();
  });
});
