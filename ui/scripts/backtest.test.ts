import { describe, expect, test } from 'vitest';
import type { Candle } from '../charts/market-types';
import { runBacktest, type SignalLists } from './backtest';

const YEAR = 31_557_600_000;
const DAY = 86_400_000;

/** Bars a day apart; [open, close] pairs, high and low around them. */
function bars(pairs: readonly (readonly [number, number])[], step = DAY): Candle[] {
  return pairs.map(([o, c], i) => ({ t: i * step, o, h: Math.max(o, c) + 1, l: Math.min(o, c) - 1, c, v: 1000 }));
}

function signals(n: number, buyAt: readonly number[], sellAt: readonly number[]): SignalLists {
  return {
    buy: Array.from({ length: n }, (_, i) => buyAt.includes(i)),
    sell: Array.from({ length: n }, (_, i) => sellAt.includes(i)),
  };
}

describe('fills and trades', () => {
  test('a round trip from 100 to 110 at 0.1 % fee returns 1.1 × 0.999² − 1, filled at the next opens', () => {
    const c = bars([[95, 96], [100, 104], [110, 108], [107, 107]]);
    const r = runBacktest(c, 'script', {}, 100_000, 0.1, signals(4, [0], [1]));
    expect(r.trades).toEqual([{ entryT: DAY, entry: 100, exitT: 2 * DAY, exit: 110, ret: expect.closeTo(1.1 * 0.999 ** 2 - 1, 12) }]);
    expect(r.markers).toEqual([
      { t: DAY, side: 'buy' },
      { t: 2 * DAY, side: 'sell' },
    ]);
    expect(r.stats.final).toBeCloseTo(100_000 * 1.1 * 0.999 ** 2, 6);
    expect(r.equity[1]).toEqual({ t: DAY, o: expect.closeTo(99_900 * 1.04, 6), h: expect.closeTo(99_900 * 1.04, 6), l: expect.closeTo(99_900 * 1.04, 6), c: expect.closeTo(99_900 * 1.04, 6), v: 0 });
  });

  test('a signal on the last bar is never filled', () => {
    const c = bars([[100, 100], [101, 101], [102, 102]]);
    const r = runBacktest(c, 'script', {}, 1000, 0, signals(3, [2], []));
    expect(r.trades).toEqual([]);
    expect(r.markers).toEqual([]);
    expect(r.stats.final).toBe(1000);
  });

  test('an open trade at the end pays only its entry fee and has no exit', () => {
    const c = bars([[100, 100], [100, 105], [120, 125]]);
    const r = runBacktest(c, 'script', {}, 1000, 1, signals(3, [0], []));
    expect(r.trades).toEqual([{ entryT: DAY, entry: 100, exitT: null, exit: null, ret: expect.closeTo(1.25 * 0.99 - 1, 12) }]);
    expect(r.stats.count).toBe(1);
  });

  test('a bar with both signals counts as buy; sell signals alone never enter and mean no time in market', () => {
    const c = bars([[100, 100], [100, 100], [100, 100], [100, 100]]);
    expect(runBacktest(c, 'script', {}, 1000, 0, signals(4, [1], [1])).trades).toHaveLength(1);
    const never = runBacktest(c, 'script', {}, 1000, 0, signals(4, [], [0, 1, 2]));
    expect(never.trades).toEqual([]);
    expect(never.stats).toMatchObject({ count: 0, win: null, avg: null, inMarket: 0, total: 0 });
    expect(runBacktest(c, 'script', {}, 1000, 0, null).stats.count).toBe(0);
  });

  test('never fills at a price that is not positive: a zero open takes the close, a bar without either is skipped', () => {
    const c = bars([[100, 100], [0, 50], [100, 100], [100, 100]]);
    expect(runBacktest(c, 'script', {}, 1000, 0, signals(4, [0], [])).trades[0]).toMatchObject({ entryT: DAY, entry: 50 });
    const broken = bars([[100, 100], [0, 0], [-3, -1], [80, 90]]);
    const r = runBacktest(broken, 'script', {}, 1000, 0, signals(4, [0, 1, 2], []));
    expect(r.trades[0]).toMatchObject({ entryT: 3 * DAY, entry: 80 });
    expect(r.stats.final).toBeCloseTo((1000 / 80) * 90, 9);
  });

  test('an unusable fee counts as none, an unusable capital as 100’000', () => {
    const c = bars([[100, 100], [100, 110], [110, 120]]);
    const free = runBacktest(c, 'script', {}, 1000, 0, signals(3, [0], [1]));
    for (const fee of [100, 150, -1, NaN]) {
      expect(runBacktest(c, 'script', {}, 1000, fee, signals(3, [0], [1])).trades).toEqual(free.trades);
    }
    expect(runBacktest(c, 'hold', {}, -5, 0, null).stats.final).toBeCloseTo(120_000, 6);
  });
});

describe('statistics', () => {
  test('buy and hold over two years', () => {
    // open = close: bought at 100 on the second bar, equity 100k 100k 110k 99k 121k
    const c = bars([[100, 100], [100, 100], [110, 110], [99, 99], [121, 121]], YEAR / 2);
    const r = runBacktest(c, 'hold', {}, 100_000, 0, null);
    const returns = [0, 0.1, -0.1, 121 / 99 - 1];
    const mean = returns.reduce((a, b) => a + b) / 4;
    const sd = Math.sqrt(returns.reduce((a, x) => a + (x - mean) ** 2, 0) / 3);
    expect(r.stats).toEqual({
      total: expect.closeTo(0.21, 12),
      cagr: expect.closeTo(0.1, 12),
      vol: expect.closeTo(sd * Math.sqrt(252), 12),
      dd: expect.closeTo(-0.1, 12),
      sharpe: expect.closeTo((mean * 252) / (sd * Math.sqrt(252)), 12),
      count: 1,
      win: 1,
      avg: expect.closeTo(0.21, 12),
      inMarket: 1,
      final: expect.closeTo(121_000, 6),
    });
    expect(r.trades).toEqual([{ entryT: YEAR / 2, entry: 100, exitT: null, exit: null, ret: expect.closeTo(0.21, 12) }]);
  });

  test('time in market is the share of the period spent in trades; a flat equity has no Sharpe ratio', () => {
    const c = bars([[100, 100], [100, 100], [100, 100], [100, 100], [100, 100]]);
    const r = runBacktest(c, 'script', {}, 1000, 0, signals(5, [0], [1]));
    expect(r.stats.inMarket).toBeCloseTo(1 / 4, 12);
    expect(r.stats.vol).toBe(0);
    expect(r.stats.sharpe).toBeNull();
    expect(r.stats.win).toBe(0);
  });

  test('one bar: no period, no volatility', () => {
    const r = runBacktest(bars([[100, 100]]), 'hold', {}, 1000, 0, null);
    expect(r.stats).toMatchObject({ cagr: null, vol: null, sharpe: null, count: 0, inMarket: 1, final: 1000, total: 0 });
  });
});

describe('rule-based strategies', () => {
  const closes = (list: readonly number[]) => bars(list.map((c) => [c, c] as const));

  test.each([
    // fast above slow at the first bar where both exist enters there, without a crossing
    ['sma', { a: 1, b: 2 }, [10, 11, 12, 13], [2]],
    ['sma', { a: 1, b: 2 }, [13, 12, 11, 12, 11], [4]],
    ['trend', { a: 2 }, [10, 9, 8, 9, 10, 9], [4]],
    ['bb', { a: 10 }, [...Array.from({ length: 10 }, () => 10), 4, 10, 10], [11]],
    ['rsi', { a: 30, b: 70 }, [...Array.from({ length: 15 }, (_, i) => 100 - i), 90, 100], [15]],
  ] as const)('%s %o on %o enters at bar %o', (key, params, list, entries) => {
    const r = runBacktest(closes(list), key, params, 1000, 0, null);
    expect(r.markers.filter((m) => m.side === 'buy').map((m) => m.t / DAY)).toEqual(entries);
  });

  test('unusable parameters fall back to the strategy’s own defaults, lengths are rounded', () => {
    const prices = Array.from({ length: 300 }, (_, i) => 100 + 20 * Math.sin(i / 7) + i / 10);
    const c = closes(prices);
    const tradesOf = (key: 'sma' | 'rsi' | 'bb' | 'trend', p: { a?: number; b?: number }) => runBacktest(c, key, p, 1000, 0, null).trades;
    expect(tradesOf('rsi', { a: NaN, b: -1 })).toEqual(tradesOf('rsi', { a: 30, b: 70 }));
    expect(tradesOf('sma', { a: 0, b: 5001 })).toEqual(tradesOf('sma', { a: 50, b: 200 }));
    expect(tradesOf('sma', { a: 4.6, b: 9.4 })).toEqual(tradesOf('sma', { a: 5, b: 9 }));
    expect(tradesOf('bb', { a: 0.5 })).toEqual(tradesOf('bb', { a: 20 }));
    expect(tradesOf('trend', {})).toEqual(tradesOf('trend', { a: 200 }));
    expect(tradesOf('rsi', { a: 30, b: 70 }).length).toBeGreaterThan(0);
  });
});
