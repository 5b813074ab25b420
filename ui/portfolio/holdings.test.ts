import { describe, expect, test } from 'vitest';
import { HOLDINGS_RULES, holdingsValue } from './holdings';
import { listed, manual, option, quote, quotes, tx } from './test-fixtures';

describe('holdingsValue by consumer', () => {
  const positions = [
    listed('NESN.SW', [tx('2024-01-01', 'buy', 10, 90, 10)]), // quote 100, change 2
    listed('AAPL.US', [tx('2024-01-01', 'buy', 2, 150)], 'USD'), // quote 200, no USDCHF rate
    listed('GONE.SW', [tx('2024-01-01', 'buy', 3, 40)]), // no quote
    manual('FONDS', 500, [tx('2024-01-01', 'buy', 1, 400)]),
    option({ underlying: 'NESN.SW' }, [tx('2024-01-01', 'buy', 1, 5)], 'CHF'),
  ];
  const qs = quotes(quote('NESN.SW', 100, { change: 2 }), quote('AAPL.US', 200, { change: 1 }));

  test.each([
    ['depot', ['NESN.SW', 'AAPL.US', 'GONE.SW'], 1000, false],
    ['mandate', ['NESN.SW', 'AAPL.US', 'GONE.SW', 'FONDS'], 1500, false],
    ['businessStart', ['NESN.SW', 'FONDS'], 1500, false],
    ['netWorthBusiness', ['NESN.SW', 'AAPL.US', 'GONE.SW', 'FONDS'], 1000 + 300 + 120 + 500, true],
    ['netWorthPrivate', ['NESN.SW', 'AAPL.US', 'GONE.SW'], 1000 + 300 + 120, true],
  ] as const)('%s', (consumer, symbols, total, partlyAtCost) => {
    const h = holdingsValue(positions, 'CHF', qs, HOLDINGS_RULES[consumer]);
    expect(h.rows.map((r) => r.position.symbol)).toEqual(symbols);
    expect(h.total).toBeCloseTo(total, 9);
    expect(h.partlyAtCost).toBe(partlyAtCost);
    expect(h.dayChange).toBe(20); // only NESN has both a change and a rate
  });

  test('net worth values a foreign position without rate at its bare cost, with a rate at cost × rate', () => {
    const usd = [listed('X.US', [tx('2024-01-01', 'buy', 2, 150)], 'USD')];
    expect(holdingsValue(usd, 'CHF', undefined, HOLDINGS_RULES.netWorthPrivate).rows[0]).toMatchObject({ value: 300, atCost: true });
    expect(holdingsValue(usd, 'CHF', quotes(quote('USDCHF.FOREX', 0.9)), HOLDINGS_RULES.netWorthPrivate).rows[0].value).toBeCloseTo(270, 9);
  });
});
