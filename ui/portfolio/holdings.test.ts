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
    ['netWorthBusiness', ['NESN.SW', 'AAPL.US', 'GONE.SW', 'FONDS'], 1000 + 120 + 500, true],
    ['netWorthPrivate', ['NESN.SW', 'AAPL.US', 'GONE.SW'], 1000 + 120, true],
  ] as const)('%s', (consumer, symbols, total, partlyAtCost) => {
    const h = holdingsValue(positions, 'CHF', qs, HOLDINGS_RULES[consumer]);
    expect(h.rows.map((r) => r.position.symbol)).toEqual(symbols);
    expect(h.total).toBeCloseTo(total, 9);
    expect(h.partlyAtCost).toBe(partlyAtCost);
    expect(h.dayChange).toBe(20); // only NESN has both a change and a rate
    // AAPL is in dollars and no USDCHF rate is known: never added to a franc total, but named.
    expect(h.missingRates).toEqual(['USD']);
  });

  // A sum over positions in several currencies: every part converted into francs with the
  // current rate, else the remembered one; a part without any rate is left out and named.
  const usd = listed('X.US', [tx('2024-01-01', 'buy', 2, 150)], 'USD'); // cost 300 USD
  const eur = listed('Y.DE', [tx('2024-01-01', 'buy', 1, 100)], 'EUR'); // cost 100 EUR
  const chf = listed('Z.SW', [tx('2024-01-01', 'buy', 1, 50)]); // cost 50 CHF
  test.each([
    { name: 'no rates at all', q: undefined, known: undefined, total: 50, missing: ['EUR', 'USD'], stale: false },
    { name: 'current USD rate', q: quotes(quote('USDCHF.FOREX', 0.9)), known: undefined, total: 50 + 270, missing: ['EUR'], stale: false },
    { name: 'remembered rates', q: undefined, known: { 'USDCHF.FOREX': 0.8, 'EURCHF.FOREX': 0.95 }, total: 50 + 240 + 95, missing: [], stale: true },
    {
      name: 'current rate wins over the remembered one',
      q: quotes(quote('USDCHF.FOREX', 0.9), quote('X.US', 200)),
      known: { 'USDCHF.FOREX': 0.8, 'EURCHF.FOREX': 0.95 },
      total: 50 + 360 + 95,
      missing: [],
      stale: true,
    },
  ])('mixed currencies at cost: $name', ({ q, known, total, missing, stale }) => {
    const h = holdingsValue([usd, eur, chf], 'CHF', q, HOLDINGS_RULES.netWorthPrivate, known);
    expect(h.total).toBeCloseTo(total, 9);
    expect(h.missingRates).toEqual(missing);
    expect(h.staleRates).toBe(stale);
  });
});
