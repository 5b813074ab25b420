import { describe, expect, test } from 'vitest';
import { computeBacktest, NO_BUY_SIGNALS, NO_SCRIPT, readPositive, TOO_FEW_CANDLES, type BacktestInputs } from './backtest-run';
import { candlesFromCloses } from './test-candles';

const rising = (n: number) => candlesFromCloses(Array.from({ length: n }, (_, i) => 100 + i));

const inputs = (over: Partial<BacktestInputs>): BacktestInputs => ({
  candles: rising(40),
  strategy: 'script',
  a: '',
  b: '',
  capital: '100000',
  fee: '0.1',
  scriptCode: 'buy(bar_index == 3)\nsell(bar_index == 10)',
  ...over,
});

describe('the backtest page run', () => {
  test('31 candles are enough for a run, 30 are not', () => {
    expect(computeBacktest(inputs({ candles: rising(31) })).result?.trades).toHaveLength(1);
    expect(computeBacktest(inputs({ candles: rising(30) }))).toEqual({ scriptError: null, notice: TOO_FEW_CANDLES, result: null, benchmark: null });
  });

  test('the benchmark buys at the second bar’s open and holds to the end with the same capital and fee', () => {
    const { benchmark } = computeBacktest(inputs({ capital: '50’000', fee: '1' }));
    expect(benchmark?.trades).toEqual([{ entryT: 86_400_000, entry: 100.5, exitT: null, exit: null, ret: expect.closeTo((139 / 100.5) * 0.99 - 1, 12) }]);
    expect(benchmark?.stats).toMatchObject({ count: 1, inMarket: 1 });
    expect(benchmark?.equity[0].c).toBe(50_000);
  });

  test.each([
    ['no script', null, NO_SCRIPT, 0],
    ['sell signals only', 'sell(1)', NO_BUY_SIGNALS, 0],
    ['a script error', 'x = (', 'Zeile 1: Unerwartet: «Ende»', 0],
    ['buy signals', 'buy(bar_index == 3)', null, 1],
  ])('%s: error line %s and %s trades', (_name, code, error, trades) => {
    const out = computeBacktest(inputs({ scriptCode: code }));
    expect(out.scriptError).toBe(error);
    expect(out.result?.trades).toHaveLength(trades);
  });

  test('a script is not run on fewer than 2 candles', () => {
    expect(computeBacktest(inputs({ candles: rising(1), scriptCode: 'x = (' })).scriptError).toBeNull();
  });

  test.each([
    ['100000', 100000],
    ["100'000", 100000],
    ['100’000', 100000],
    ['1 000,5', 1000.5],
    ['0.1', 0.1],
    ['0', NaN],
    ['-5', NaN],
    ['', NaN],
    ['12abc', NaN],
    ['Infinity', NaN],
  ])('reads %j as %d', (text, value) => {
    expect(readPositive(text)).toBe(value);
  });
});
