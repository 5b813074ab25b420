import { describe, expect, it } from 'vitest';
import type { Candle } from '../charts/market-types';
import { goldBitcoinCorrelation, goldChfPerOunce, perKilo, priceRatio, spread, volumeTrend } from './gold-figures';

const DAY = 86_400_000;
const series = (n: number, f: (i: number) => number, v?: (i: number) => number | undefined): Candle[] =>
  Array.from({ length: n }, (_, i) => ({ t: i * DAY, o: f(i), h: f(i), l: f(i), c: f(i), v: v?.(i) }));

describe('gold figures', () => {
  it.each([
    ['gold 2000, silver 25', priceRatio(2000, 25), 80],
    ['silver missing', priceRatio(2000, undefined), undefined],
    ['silver 0', priceRatio(2000, 0), undefined],
    ['gold in francs', goldChfPerOunce(2000, 0.9), 1800],
    ['gold in francs without a rate', goldChfPerOunce(2000, undefined), undefined],
    ['per kilo', perKilo(31.1035), 1000],
    ['Brent − WTI', spread(80, 76.5), 3.5],
  ])('%s', (_name, got, want) => {
    if (want === undefined) expect(got).toBeUndefined();
    else expect(got).toBeCloseTo(want, 6);
  });

  it('needs 20 common returns for the gold–bitcoin correlation', () => {
    const wave = (i: number) => 100 + 10 * Math.sin(i);
    expect(goldBitcoinCorrelation(series(20, wave), series(20, wave))).toBeUndefined(); // 19 returns
    expect(goldBitcoinCorrelation(series(21, wave), series(21, wave))).toBeCloseTo(1);
    // Bitcoin trades at the weekend too: its longer series lines up with gold's by date.
    const btc = series(200, (i) => 100 + 10 * Math.sin(i));
    const gold = series(200, (i) => 100 + 10 * Math.sin(i)).filter((_, i) => i % 7 !== 5 && i % 7 !== 6);
    expect(goldBitcoinCorrelation(gold, btc)).toBeGreaterThan(0.5);
  });

  it.each([
    ['60 bars are too few', series(60, () => 1, () => 10), undefined],
    ['steady volume', series(130, () => 1, () => 10), 0],
    ['last 20 doubled', series(120, () => 1, (i) => (i >= 100 ? 20 : 10)), 20 / (1400 / 120) - 1],
    ['missing volumes count as 0', series(61, () => 1, (i) => (i >= 41 ? 10 : undefined)), 10 / (200 / 61) - 1],
  ])('ETF volume trend: %s', (_name, candles, want) => {
    const got = volumeTrend(candles);
    if (want === undefined) expect(got).toBeUndefined();
    else expect(got).toBeCloseTo(want, 6);
  });
});
