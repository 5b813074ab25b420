import { describe, expect, it } from 'vitest';
import type { Candle } from '../charts/market-types';
import type { Position } from '../core/types';
import { moneyWeightedReturn, portfolioFlows, timeWeightedReturn, type CashFlow } from './returns';

const DAY = 86_400_000;
const point = (date: string, v: number): Candle => {
  const t = Date.parse(`${date}T00:00:00Z`);
  return { t, o: v, h: v, l: v, c: v };
};

describe('time- and money-weighted returns', () => {
  it('agree for a single deposit held a year', () => {
    const flows: CashFlow[] = [{ date: '2025-01-01', amount: 100 }];
    expect(timeWeightedReturn([point('2025-01-01', 100), point('2026-01-01', 110)], flows)).toBeCloseTo(0.1, 12);
    expect(moneyWeightedReturn(flows, 110, '2026-01-01')).toBeCloseTo(0.1, 9);
  });

  it('part when the client adds money just before a fall', () => {
    // 100 doubles, another 200 goes in, then everything halves: the securities ended where they
    // started (time-weighted 0), but the client's 300 became 200.
    const flows: CashFlow[] = [
      { date: '2025-01-01', amount: 100 },
      { date: '2025-07-01', amount: 200 },
    ];
    const series = [point('2025-01-01', 100), point('2025-07-01', 400), point('2026-01-01', 200)];
    expect(timeWeightedReturn(series, flows)).toBeCloseTo(0, 12);
    const mwr = moneyWeightedReturn(flows, 200, '2026-01-01')!;
    expect(mwr).toBeLessThan(-0.3);
    // The rate found really discounts the flows to nothing.
    const years = (d: string) => (Date.parse(d) - Date.parse('2025-01-01')) / DAY / 365;
    const npv = -100 - 200 / Math.pow(1 + mwr, years('2025-07-01')) + 200 / Math.pow(1 + mwr, years('2026-01-01'));
    expect(npv).toBeCloseTo(0, 6);
  });

  it('has no figure without history or time', () => {
    expect(timeWeightedReturn([point('2025-01-01', 100)], [])).toBeUndefined();
    expect(moneyWeightedReturn([{ date: '2026-01-01', amount: 100 }], 100, '2026-01-01')).toBeUndefined();
    expect(moneyWeightedReturn([], 100, '2026-01-01')).toBeUndefined();
  });

  it('counts buys with fees in and sales net of fees out, at the position rate', () => {
    const p: Position = {
      id: 'p', symbol: 'AAPL.US', name: 'Apple', type: 'Common Stock', currency: 'USD',
      txs: [
        { id: 'a', date: '2025-01-02', type: 'buy', quantity: 10, price: 100, fee: 5 },
        { id: 'b', date: '2025-03-02', type: 'sell', quantity: 4, price: 120, fee: 5 },
      ],
    };
    expect(portfolioFlows([p], () => 0.9)).toEqual([
      { date: '2025-01-02', amount: 1005 * 0.9 },
      { date: '2025-03-02', amount: -475 * 0.9 },
    ]);
    expect(portfolioFlows([p], () => undefined)).toEqual([]);
  });
});
