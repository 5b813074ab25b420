import { describe, expect, test } from 'vitest';
import { blackScholes } from './black-scholes';
import { fxPairSymbol, fxRate } from './fx';
import { listed, manual, option, quote, quotes, tx, bar } from './test-fixtures';
import { DEFAULT_SIGMA, valuePositions } from './valuation';

const NOW = Date.UTC(2026, 0, 1);

describe('exchange rates', () => {
  test('pair symbol, same currency and missing quotes', () => {
    expect(fxPairSymbol('USD', 'CHF')).toBe('USDCHF.FOREX');
    const qs = quotes(quote('USDCHF.FOREX', 0.88), quote('EURCHF.FOREX', 0));
    expect(fxRate('CHF', 'CHF', undefined)).toBe(1);
    expect(fxRate('USD', 'CHF', qs)).toBe(0.88);
    expect(fxRate('EUR', 'CHF', qs)).toBeUndefined(); // a price of 0 is no price
    expect(fxRate('GBP', 'CHF', qs)).toBeUndefined();
    expect(fxRate('USD', 'CHF', { 'USDCHF.FOREX': quote('USDCHF.FOREX', 0.9) })).toBe(0.9);
  });
});

describe('valuePositions', () => {
  test('listed positions in two currencies: value, invested, gain, day change and FX effect', () => {
    const nesn = listed('NESN.SW', [tx('2024-01-02', 'buy', 10, 100, 10)]);
    const aapl = listed('AAPL.US', [tx('2024-01-02', 'buy', 5, 200)], 'USD');
    const qs = quotes(
      quote('NESN.SW', 110, { change: 2 }),
      quote('AAPL.US', 220, { change: -4 }),
      quote('USDCHF.FOREX', 0.9, { changePct: 1.25 }),
    );
    const { rows, totals } = valuePositions({ positions: [nesn, aapl], currency: 'CHF', quotes: qs, now: NOW });
    const [a, n] = rows; // NESN (1100) before AAPL (990): sorted by absolute value
    expect(rows.map((r) => r.position.symbol)).toEqual(['NESN.SW', 'AAPL.US']);
    expect(a.value).toBe(1100);
    expect(a.invested).toBe(1010);
    expect(a.pl).toBe(90);
    expect(a.plPct).toBeCloseTo(90 / 1010, 12);
    expect(a.dayChange).toBe(20);
    expect(a.fxEffect).toBe(0);
    expect(n.value).toBeCloseTo(990, 9);
    expect(n.invested).toBeCloseTo(900, 9);
    expect(n.dayChange).toBeCloseTo(-18, 9);
    expect(n.fxEffect).toBeCloseTo(990 - 990 / 1.0125, 9);
    expect(totals.value).toBeCloseTo(2090, 9);
    expect(totals.invested).toBeCloseTo(1910, 9);
    expect(totals.gain).toBeCloseTo(180, 9);
    expect(totals.dayChange).toBeCloseTo(2, 9);
    expect(totals.dayChangePct).toBeCloseTo(2 / 2088, 12);
  });

  test('a USD position without a USDCHF quote: value and invested missing, counting 0 in the totals', () => {
    const usd = listed('AAPL.US', [tx('2024-01-02', 'buy', 5, 200)], 'USD');
    const chf = listed('NESN.SW', [tx('2024-01-02', 'buy', 1, 100)]);
    const { rows, totals } = valuePositions({
      positions: [usd, chf],
      currency: 'CHF',
      quotes: quotes(quote('AAPL.US', 220), quote('NESN.SW', 100)),
    });
    const row = rows.find((r) => r.position.symbol === 'AAPL.US')!;
    expect(row.rate).toBeUndefined();
    expect([row.value, row.invested, row.pl, row.plPct, row.dayChange]).toEqual([undefined, undefined, undefined, undefined, undefined]);
    expect(row.fxEffect).toBe(0);
    expect(row.price).toBe(220);
    expect(totals).toMatchObject({ value: 100, invested: 100, gain: 0 });
  });

  test('a listed symbol without quote has no price; symbols are looked up upper-cased', () => {
    const p = listed('nesn.sw', [tx('2024-01-02', 'buy', 1, 100)]);
    expect(valuePositions({ positions: [p], currency: 'CHF', quotes: quotes(quote('NESN.SW', 105)) }).rows[0].value).toBe(105);
    expect(valuePositions({ positions: [p], currency: 'CHF' }).rows[0].value).toBeUndefined();
  });

  test('a holding without a price counts in the capital invested but not as a loss', () => {
    const priced = listed('NESN.SW', [tx('2024-01-02', 'buy', 1, 100)]);
    const unpriced = listed('ROG.SW', [tx('2024-01-02', 'buy', 1, 250)]);
    const { totals } = valuePositions({ positions: [priced, unpriced], currency: 'CHF', quotes: quotes(quote('NESN.SW', 110)) });
    expect(totals).toMatchObject({ value: 110, invested: 350 });
    expect(totals.gain).toBeCloseTo(10, 9);
  });

  test('a manual position is valued at its manual price with no change today', () => {
    const p = manual('FONDS-III', 1_250_000, [tx('2023-05-01', 'buy', 1, 1_000_000)], 'EUR');
    const { rows } = valuePositions({ positions: [p], currency: 'CHF', quotes: quotes(quote('EURCHF.FOREX', 0.95, { changePct: -0.5 })) });
    expect(rows[0]).toMatchObject({ kind: 'manual', price: 1_250_000, change: 0, dayChange: 0 });
    expect(rows[0].value).toBeCloseTo(1_187_500, 6);
    expect(rows[0].invested).toBeCloseTo(950_000, 6);
    expect(rows[0].plPct).toBeCloseTo(0.25, 12);
    expect(rows[0].fxEffect).toBeCloseTo(1_187_500 - 1_187_500 / 0.995, 6);
  });

  test('an option is priced from its underlying; its day change uses the previous close as spot', () => {
    const candles = [100, 101, 99, 102, 104, 103].map((c, i) => bar(`2025-12-2${i}`, c));
    const p = option({ underlying: 'NVDA.US', right: 'call', strike: 100, expiry: '2026-03-01', multiplier: 100 }, [tx('2025-12-01', 'buy', 2, 5, 9)]);
    const qs = quotes(quote('NVDA.US', 105, { prevClose: 103 }), quote('USDCHF.FOREX', 0.9));
    const { rows } = valuePositions({ positions: [p], currency: 'CHF', quotes: qs, underlyingHistories: { 'NVDA.US': candles }, optionRate: 0.03, now: NOW });
    const r = rows[0];
    const sigma = r.sigma!;
    expect(sigma).not.toBe(DEFAULT_SIGMA);
    const today = blackScholes('call', 105, 100, '2026-03-01', sigma, 0.03, NOW).price;
    const yesterday = blackScholes('call', 103, 100, '2026-03-01', sigma, 0.03, NOW).price;
    expect(r.price).toBe(today);
    expect(r.change).toBeCloseTo(today - yesterday, 12);
    expect(r.value).toBeCloseTo(2 * today * 100 * 0.9, 9);
    expect(r.dayChange).toBeCloseTo(2 * (today - yesterday) * 100 * 0.9, 9);
    expect(r.invested).toBeCloseTo(1009 * 0.9, 9);
    expect(r.avg).toBeCloseTo(5.045, 12);
  });

  test('an option without history uses σ 0.3; without an underlying price it has no figures; without prevClose no change', () => {
    const p = option({ underlying: 'NVDA.US', expiry: '2026-03-01' }, [tx('2025-12-01', 'buy', 1, 5)], 'CHF');
    const noHistory = valuePositions({ positions: [p], currency: 'CHF', quotes: quotes(quote('NVDA.US', 100, { prevClose: 0 })), now: NOW }).rows[0];
    expect(noHistory.sigma).toBe(0.3);
    expect(noHistory.price).toBeCloseTo(blackScholes('call', 100, 100, '2026-03-01', 0.3, 0.02, NOW).price, 12);
    expect(noHistory.change).toBeUndefined();
    expect(noHistory.dayChange).toBeUndefined();
    const noSpot = valuePositions({ positions: [p], currency: 'CHF', now: NOW }).rows[0];
    expect([noSpot.price, noSpot.change, noSpot.opt, noSpot.value]).toEqual([undefined, undefined, undefined, undefined]);
    expect(noSpot.invested).toBe(500);
  });

  test('a written call: negative value, positive gain when the model price falls below the premium', () => {
    const p = option({ underlying: 'X.US', strike: 150, expiry: '2026-01-15' }, [tx('2025-12-01', 'buy', -1, 5)], 'CHF');
    const r = valuePositions({ positions: [p], currency: 'CHF', quotes: quotes(quote('X.US', 100)), now: NOW }).rows[0];
    expect(r.cost).toBe(-500);
    expect(r.value!).toBeLessThan(0);
    expect(r.pl!).toBeGreaterThan(0);
    expect(r.plPct!).toBeCloseTo(r.pl! / 500, 12);
  });

  test('positions sold down to zero or rounding residue are dropped but keep their entries', () => {
    const sold = listed('A', [tx('2024-01-01', 'buy', 0.1, 10), tx('2024-01-01', 'buy', 0.2, 10), tx('2024-01-02', 'sell', 0.3, 12)]);
    const held = listed('B', [tx('2024-01-01', 'buy', 1, 10)]);
    const { rows } = valuePositions({ positions: [sold, held], currency: 'CHF', quotes: quotes(quote('A', 12), quote('B', 11)) });
    expect(rows.map((r) => r.position.symbol)).toEqual(['B']);
    expect(sold.txs).toHaveLength(3);
  });

  test('rows sort by absolute value, missing values as 0; an empty book has zero totals', () => {
    const big = listed('BIG', [tx('2024-01-01', 'buy', 1, 10)]);
    const short = listed('SHORT', [tx('2024-01-01', 'buy', 1, 10), tx('2024-01-02', 'sell', 101, 10)]);
    const none = listed('NONE', [tx('2024-01-01', 'buy', 1, 10)]);
    const { rows } = valuePositions({ positions: [none, big, short], currency: 'CHF', quotes: quotes(quote('BIG', 50), quote('SHORT', 10)) });
    expect(rows.map((r) => r.position.symbol)).toEqual(['SHORT', 'BIG', 'NONE']);
    expect(valuePositions({ positions: [], currency: 'CHF' }).totals).toEqual({ value: 0, invested: 0, gain: 0, dayChange: 0, dayChangePct: 0 });
  });

  test('unsorted and malformed entries from a restored copy neither crash nor distort the figures', () => {
    const p = listed('A', [tx('2024-03-01', 'sell', 5, 1), { id: 'bad' } as never, tx('2024-01-01', 'buy', 10, 10)]);
    const broken = { id: 'x' } as never;
    const { rows } = valuePositions({ positions: [broken, p], currency: 'CHF', quotes: quotes(quote('A', 12)) });
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ qty: 5, cost: 50, value: 60 });
  });
});
