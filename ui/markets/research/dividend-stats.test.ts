import { describe, expect, it } from 'vitest';
import { dividendGrowth, dividendStats, projectDividends, readCalculatorFields } from './dividend-stats';

const NOW = Date.parse('2025-06-30T12:00:00Z');

describe('dividendStats', () => {
  it('sums the last 365 days and estimates the next ex-date from their count', () => {
    const s = dividendStats(
      [
        { date: '2024-03-15', amount: 0.5 },
        { date: '2024-07-15', amount: 0.5 },
        { date: '2024-10-15', amount: 0.5 },
        { date: '2024-12-15', amount: 0.5 },
        { date: '2025-03-15', amount: 0.6 },
      ],
      NOW,
    );
    expect(s.trailingCount).toBe(4);
    expect(s.trailing).toBeCloseTo(2.1, 10);
    expect(s.nextExDate).toBe('2025-06-14'); // 15 March + 91 days
    expect(s.yearly).toEqual([
      { year: 2024, sum: 2 },
      { year: 2025, sum: 0.6 },
    ]);
  });

  it('has neither figures nor an ex-date without payments', () => {
    const s = dividendStats([], NOW);
    expect(s).toMatchObject({ trailing: 0, trailingCount: 0, growth: undefined, nextExDate: undefined });
  });

  it('estimates a year after the last payment when none fell in the last twelve months', () => {
    expect(dividendStats([{ date: '2020-05-01', amount: 1 }], NOW).nextExDate).toBe('2021-05-01');
  });
});

describe('dividendGrowth', () => {
  const years = (...pairs: [number, number][]) => pairs.map(([year, sum]) => ({ year, sum }));

  it('uses the years present, gaps included, and leaves out the current year', () => {
    const g = dividendGrowth(years([2019, 1], [2020, 1.1], [2023, 1.44], [2025, 5]), 2025);
    expect(g).toBeCloseTo(0.2, 10); // (1.44 / 1)^(1/2) − 1
  });

  it('takes the last five steps with six or more complete years', () => {
    const g = dividendGrowth(years([2015, 9], [2016, 1], [2017, 1], [2018, 1], [2019, 1], [2020, 1], [2021, 2 ** 5]), 2025);
    expect(g).toBeCloseTo(1, 10); // 2016 → 2021 doubles every year
  });

  it.each([
    ['one complete year', years([2024, 1])],
    ['a zero base', years([2022, 0], [2024, 1])],
    ['a negative base', years([2022, -1], [2024, 1])],
  ])('gives no figure for %s', (_name, list) => {
    expect(dividendGrowth(list, 2025)).toBeUndefined();
  });
});

describe('readCalculatorFields', () => {
  it.each([
    [{ shares: "1'000", growth: '', years: '10' }, 0.04, { shares: 1000, growth: 0.04, years: 10 }],
    [{ shares: 'x', growth: '2,5', years: '0' }, undefined, { shares: 0, growth: 0.025, years: 1 }],
    [{ shares: '-5', growth: '', years: '100' }, 0.4, { shares: 0, growth: 0.15, years: 40 }],
    [{ shares: '10', growth: ' ', years: 'abc' }, -0.2, { shares: 10, growth: -0.05, years: 10 }],
    [{ shares: '10', growth: '', years: '2.6' }, undefined, { shares: 10, growth: 0.03, years: 3 }],
  ])('reads %j with history %s', (fields, history, expected) => {
    const r = readCalculatorFields(fields, history);
    expect(r.shares).toBe(expected.shares);
    expect(r.growth).toBeCloseTo(expected.growth, 12);
    expect(r.years).toBe(expected.years);
  });
});

describe('projectDividends', () => {
  it('reinvests each year at the grown price', () => {
    const p = projectDividends({ shares: 100, growth: 0, years: 2, reinvest: true, dividend: 5, price: 100 });
    expect(p.years.map((y) => y.income)).toEqual([500, 525]);
    expect(p.total).toBe(1025);
    expect(p.finalShares).toBeCloseTo(110.25, 10);
  });

  it('keeps the share count without a price', () => {
    const p = projectDividends({ shares: 100, growth: 0.1, years: 3, reinvest: true, dividend: 1, price: 0 });
    expect(p.finalShares).toBe(100);
    expect(p.years[2].income).toBeCloseTo(133.1, 10);
  });

  it('keeps the share count without reinvestment', () => {
    const p = projectDividends({ shares: 10, growth: 0, years: 4, reinvest: false, dividend: 2, price: 50 });
    expect(p).toMatchObject({ total: 80, finalShares: 10 });
  });
});
