import { describe, expect, it } from 'vitest';
import { currentAsTargets, equalTargets, rebalance, withTarget, type RebalanceRow } from './rebalancing';

const row = (key: string, value: number, price: number | undefined, extra: Partial<RebalanceRow> = {}): RebalanceRow => ({
  key,
  name: key,
  symbol: key,
  value,
  price,
  rate: 1,
  fractional: false,
  ...extra,
});

describe('rebalancing', () => {
  const two = [row('a', 600, 10), row('b', 400, 20)];
  const half = { a: 50, b: 50 };

  it('sells 100 of the heavy row and buys 100 of the light one at tolerance 2', () => {
    const r = rebalance(two, 0, half, 2, 0);
    expect(r.lines.map((l) => [l.units, l.trade])).toEqual([
      [-10, -100],
      [5, 100],
    ]);
    expect([r.buys, r.sells, r.cashAfter]).toEqual([100, 100, 0]);
    expect(r.lines.map((l) => l.weightAfter)).toEqual([0.5, 0.5]);
  });

  it.each<{ name: string; targets: Record<string, number>; units: number[]; any: boolean }>([
    { name: 'no targets at all', targets: {}, units: [0, 0], any: false },
    // A holding added after the targets were set is left alone until it has one; 0 sells it.
    { name: 'one holding without a target', targets: { a: 50 }, units: [-10, 0], any: true },
    { name: 'a target of 0 sells everything', targets: { a: 100, b: 0 }, units: [40, -20], any: true },
  ])('proposes nothing for a holding without a target: $name', ({ targets, units, any }) => {
    const r = rebalance(two, 0, targets, 2, 0);
    expect(r.lines.map((l) => l.units)).toEqual(units);
    expect(r.anyTarget).toBe(any);
    if (!any) expect([r.buys, r.sells, r.cashAfter]).toEqual([0, 0, 0]);
  });

  it('moves nothing inside a tolerance of 15, but any flow switches the band off', () => {
    expect(rebalance(two, 0, half, 15, 0).lines.map((l) => l.units)).toEqual([0, 0]);
    const withFlow = rebalance(two, 0, half, 15, 1);
    expect(withFlow.lines.map((l) => l.units)).toEqual([-9, 5]);
    expect(withFlow.cashAfter).toBe(1 - 100 + 90);
  });

  it.each([
    { name: 'crypto is cut to four decimals', r: row('btc', 0, 60000, { fractional: true }), target: 50, cash: 1000, units: 0.0083 },
    { name: 'a fractional 0.3 stays 0.3', r: row('eth', 0, 1000, { fractional: true }), target: 30, cash: 1000, units: 0.3 },
    { name: 'shares needing 7.9 units buy 7', r: row('s', 0, 10), target: 7.9, cash: 1000, units: 7 },
    { name: 'shares needing −7.9 units sell 7', r: row('s', 79, 10), target: 0, cash: 921, units: -7 },
    { name: 'a missing rate gives no trade', r: row('usd', 100, 10, { rate: 0 }), target: 90, cash: 900, units: 0 },
    { name: 'a missing price gives no trade', r: row('x', 100, undefined), target: 90, cash: 900, units: 0 },
  ])('$name', ({ r, target, cash, units }) => {
    const result = rebalance([r], cash, { [r.key]: target }, 0, 0);
    expect(result.lines[0].units).toBeCloseTo(units, 10);
    if (units === 0) expect(result.lines[0].trade).toBe(0);
  });

  it('warns when an outflow takes more than the cash', () => {
    // Selling 200 worth of a 300 unit is not a whole unit, so nothing is sold to cover the outflow.
    const r = rebalance([row('a', 1000, 300)], 100, { a: 100 }, 2, -300);
    expect(r.lines[0].units).toBe(0);
    expect(r.cashAfter).toBeLessThan(0);
    expect(r.overdrawn).toBe(true);
    expect(rebalance(two, 0, half, 2, 0).overdrawn).toBe(false);
  });

  it('lets targets exceed 100 with a negative cash target, and handles an empty total', () => {
    const r = rebalance(two, 0, { a: 80, b: 40 }, 2, 0);
    expect([r.targetSum, r.cashTarget]).toEqual([120, -20]);
    const empty = rebalance([row('a', 0, 10)], 0, { a: 50 }, 2, 0);
    expect([empty.lines[0].weight, empty.lines[0].weightAfter, empty.cashWeight]).toEqual([0, 0, 0]);
  });

  it('sets equal weights, current weights and single targets', () => {
    const three = [row('a', 500, 1), row('b', 300, 1), row('c', 150, 1)];
    const eq = equalTargets(three);
    expect(eq).toEqual({ a: 33.3, b: 33.3, c: 33.3 });
    expect(rebalance(three, 0, eq, 2, 0).cashTarget).toBeCloseTo(0.1, 10);
    expect(currentAsTargets(three, 50)).toEqual({ a: 50, b: 30, c: 15 });
    expect(withTarget({ a: 10, b: 20 }, 'a', 140)).toEqual({ a: 100, b: 20 });
    expect(withTarget({ a: 10 }, 'b', -3)).toEqual({ a: 10, b: 0 });
  });
});
