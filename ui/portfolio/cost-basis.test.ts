import { describe, expect, test } from 'vitest';
import type { Position } from '../core/types';
import { costBasis, datedEntries, quantityAt } from './cost-basis';
import { contractMultiplier, isListedPosition, isManualPosition, isOptionPosition } from './position-kinds';
import { listed, manual, option, tx } from './test-fixtures';

describe('position kinds', () => {
  test.each([
    ['listed', listed('NESN.SW', []), [false, false, true], 1],
    ['manual', manual('FONDS', 120, []), [false, true, false], 1],
    ['option', option({ underlying: 'NVDA.US', multiplier: 50 }, []), [true, false, false], 50],
    // Option terms decide even when a manual price was stored beside them.
    ['option with manual price', { ...option({ underlying: 'X.US' }, []), manualPrice: 3 }, [true, false, false], 100],
  ] as [string, Position, boolean[], number][])('%s', (_n, p, kinds, m) => {
    expect([isOptionPosition(p), isManualPosition(p), isListedPosition(p)]).toEqual(kinds);
    expect(contractMultiplier(p)).toBe(m);
  });
});

describe('costBasis', () => {
  test.each([
    ['buy with fee, then sell: the sale price does not matter', [tx('2024-01-02', 'buy', 10, 100, 10), tx('2024-02-01', 'sell', 4, 999, 7)], { qty: 6, cost: 606, avg: 101 }],
    ['a late-recorded earlier buy is walked in date order', [tx('2024-03-01', 'sell', 5, 50), tx('2024-01-01', 'buy', 10, 10), tx('2024-02-01', 'buy', 10, 20)], { qty: 15, cost: 225, avg: 15 }],
    ['buy, sell everything, buy again starts afresh', [tx('2024-01-01', 'buy', 10, 10), tx('2024-01-02', 'sell', 10, 12), tx('2024-01-03', 'buy', 5, 20, 5)], { qty: 5, cost: 105, avg: 21 }],
    ['oversold: the quantity goes negative at the same average', [tx('2024-01-01', 'buy', 2, 10), tx('2024-01-02', 'sell', 5, 10)], { qty: -3, cost: -30, avg: 10 }],
    ['no entries', [], { qty: 0, cost: 0, avg: 0 }],
  ])('%s', (_n, txs, want) => {
    const b = costBasis(listed('A', txs));
    expect(b.qty).toBeCloseTo(want.qty, 12);
    expect(b.cost).toBeCloseTo(want.cost, 9);
    expect(b.avg).toBeCloseTo(want.avg, 9);
  });

  test('a written call has negative cost and the premium as average', () => {
    const p = option({ underlying: 'NVDA.US' }, [tx('2024-01-01', 'buy', -1, 5)]);
    expect(costBasis(p)).toEqual({ qty: -1, cost: -500, avg: 5 });
  });

  test('option fees enter once, not per share', () => {
    const p = option({ underlying: 'NVDA.US' }, [tx('2024-01-01', 'buy', 2, 9.4, 9)]);
    expect(costBasis(p)).toEqual({ qty: 2, cost: 1889, avg: 9.445 });
  });

  test('cut-off includes the day itself and ignores later entries', () => {
    const p = listed('A', [tx('2024-01-01', 'buy', 10, 10), tx('2024-06-30', 'buy', 10, 30), tx('2024-07-01', 'sell', 20, 1)]);
    expect(costBasis(p, '2024-06-29')).toEqual({ qty: 10, cost: 100, avg: 10 });
    expect(costBasis(p, '2024-06-30')).toEqual({ qty: 20, cost: 400, avg: 20 });
    expect(quantityAt(p, '2023-12-31')).toBe(0);
    expect(quantityAt(p, '2024-07-01')).toBe(0);
  });

  test('rounding residue of a full sale counts as zero, so the next sale divides nothing by residue', () => {
    // 0.1 + 0.2 − 0.3 leaves 5.5e-17 in floating point.
    const p = listed('BTC-USD.CC', [
      tx('2024-01-01', 'buy', 0.1, 40000),
      tx('2024-01-02', 'buy', 0.2, 41000),
      tx('2024-01-03', 'sell', 0.3, 50000),
      tx('2024-01-04', 'sell', 0.5, 50000),
    ]);
    expect(costBasis(p, '2024-01-03')).toEqual({ qty: 0, cost: 0, avg: 0 });
    const after = costBasis(p);
    expect(after.qty).toBeCloseTo(-0.5, 12);
    expect(after.cost).toBe(0);
    expect(Number.isFinite(after.avg)).toBe(true);
  });

  test('malformed entries of a restored copy are skipped and the stored list stays as it is', () => {
    const txs = [
      tx('2024-02-01', 'buy', 10, 20),
      { id: 'x', date: '2024-13-01', type: 'buy', quantity: 5, price: 1, fee: 0 },
      { id: 'y', date: '2024-01-05', type: 'gift', quantity: 5, price: 1, fee: 0 },
      { id: 'z', date: '2024-01-06', type: 'buy', quantity: '5', price: 1, fee: 0 },
      null,
      tx('2024-01-01', 'buy', 10, 10),
    ] as unknown as Position['txs'];
    const p = listed('A', txs as never);
    const copy = JSON.stringify(txs);
    expect(costBasis(p)).toEqual({ qty: 20, cost: 300, avg: 15 });
    expect(datedEntries(p).map((t) => t.date)).toEqual(['2024-01-01', '2024-02-01']);
    expect(JSON.stringify(p.txs)).toBe(copy);
  });

  test('entries of one day keep the order in which they were recorded', () => {
    const p = listed('A', [tx('2024-01-02', 'buy', 10, 10), tx('2024-01-01', 'buy', 10, 20), tx('2024-01-02', 'sell', 10, 0)]);
    // Sorted stably: buy 10@20 (01-01), buy 10@10, then the sell at the average 15.
    expect(costBasis(p)).toEqual({ qty: 10, cost: 150, avg: 15 });
  });

  test('a position without a txs list does not crash', () => {
    const p = { id: 'p', symbol: 'A', name: 'A', type: 'ETF', currency: 'CHF' } as unknown as Position;
    expect(costBasis(p)).toEqual({ qty: 0, cost: 0, avg: 0 });
  });
});
