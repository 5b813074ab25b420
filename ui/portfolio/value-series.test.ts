import { describe, expect, test } from 'vitest';
import type { Candle } from '../charts/market-types';
import type { Position } from '../core/types';
import { costBasis } from './cost-basis';
import { bar, listed, manual, option, tx } from './test-fixtures';
import { portfolioValueSeries } from './value-series';

const day = (c: Candle) => new Date(c.t).toISOString().slice(0, 10);
const points = (cs: Candle[]) => cs.map((c) => [day(c), Math.round(c.c * 1e6) / 1e6]);

describe('portfolioValueSeries', () => {
  // Zurich trades Mon 1 – Wed 3 and Fri 5 (Thu 4 a holiday there); New York Tue 2 – Fri 5.
  const histories = {
    'NESN.SW': [bar('2024-01-01', 100, 16), bar('2024-01-02', 101, 16), bar('2024-01-03', 102, 16), bar('2024-01-05', 104, 16)],
    'AAPL.US': [bar('2024-01-02', 200), bar('2024-01-03', 210), bar('2024-01-04', 220), bar('2024-01-05', 230)],
  };

  test('two trading calendars: closes carry forward over the other market’s days, today’s rates throughout', () => {
    const positions = [
      listed('NESN.SW', [tx('2023-12-01', 'buy', 10, 90)]),
      listed('AAPL.US', [tx('2024-01-03', 'buy', 1, 205)], 'USD'),
    ];
    const series = portfolioValueSeries(positions, { CHF: 1, USD: 0.5 }, histories);
    expect(points(series)).toEqual([
      ['2024-01-01', 1000],
      ['2024-01-02', 1010], // AAPL has a close but is not yet held
      ['2024-01-03', 1020 + 105],
      ['2024-01-04', 1020 + 110], // Zurich closed: last NESN close carried forward
      ['2024-01-05', 1040 + 115],
    ]);
    for (const c of series) {
      expect(c.t % 86_400_000).toBe(0);
      expect([c.o, c.h, c.l, c.v]).toEqual([c.c, c.c, c.c, 0]);
    }
  });

  test('starts on the first day worth more than 0; a manual position counts from its first entry; options never', () => {
    const positions: Position[] = [
      listed('AAPL.US', [tx('2024-01-04', 'buy', 2, 205)], 'USD'),
      manual('FONDS', 500, [tx('2024-01-03', 'buy', 1, 400)]),
      option({ underlying: 'AAPL.US' }, [tx('2024-01-01', 'buy', 1, 5)], 'USD'),
    ];
    const series = portfolioValueSeries(positions, new Map([['CHF', 1], ['USD', 1]]), histories);
    expect(points(series)).toEqual([
      ['2024-01-03', 500],
      ['2024-01-04', 500 + 440],
      ['2024-01-05', 500 + 460],
    ]);
  });

  test('a currency without a rate is skipped; sales reduce the quantity held from their date on', () => {
    const positions = [
      listed('NESN.SW', [tx('2023-12-01', 'buy', 10, 90), tx('2024-01-03', 'sell', 10, 102)]),
      listed('AAPL.US', [tx('2023-12-01', 'buy', 1, 150)], 'USD'),
    ];
    expect(points(portfolioValueSeries(positions, { CHF: 1 }, histories))).toEqual([
      ['2024-01-01', 1000],
      ['2024-01-02', 1010],
    ]);
  });

  test('entries recorded out of order give the same series as the cost basis at every date', () => {
    const txs = [tx('2024-01-04', 'sell', 3, 1), tx('2024-01-01', 'buy', 5, 1), tx('2024-01-02', 'buy', 2, 1), tx('2024-01-04', 'buy', 1, 1)];
    const p = listed('AAPL.US', txs, 'CHF');
    const series = portfolioValueSeries([p], { CHF: 1 }, histories);
    const closes: Record<string, number> = { '2024-01-02': 200, '2024-01-03': 210, '2024-01-04': 220, '2024-01-05': 230 };
    const expected = ['2024-01-01', '2024-01-02', '2024-01-03', '2024-01-04', '2024-01-05']
      .filter((d) => closes[d])
      .map((d) => [d, costBasis(p, d).qty * closes[d]]);
    expect(points(series)).toEqual(expected);
    expect(p.txs).toBe(txs);
  });

  test('no histories, no points', () => {
    expect(portfolioValueSeries([manual('F', 1, [tx('2024-01-01', 'buy', 1, 1)])], { CHF: 1 }, {})).toEqual([]);
  });
});
