import { describe, expect, it } from 'vitest';
import type { Quote } from '../charts/market-types';
import { bankRates, convertAmount, crossRate, francValues, marginOf, readDecimal } from './fx-rates';

const quote = (symbol: string, price: number): Quote => ({ symbol, price, change: 0, changePct: 0, prevClose: price, currency: 'CHF', time: 0 });
const quotes = new Map([
  ['EURCHF.FOREX', quote('EURCHF.FOREX', 0.95)],
  ['USDCHF.FOREX', quote('USDCHF.FOREX', 0.8)],
  ['JPYCHF.FOREX', quote('JPYCHF.FOREX', 0.007)],
  ['GBPCHF.FOREX', quote('GBPCHF.FOREX', 0)],
]);
const values = francValues(['CHF', 'EUR', 'USD', 'GBP', 'JPY'], (s) => quotes.get(s));

describe('cross rates', () => {
  it.each([
    ['CHF', 'CHF', 1],
    ['EUR', 'CHF', 0.95],
    ['CHF', 'EUR', 1 / 0.95],
    ['EUR', 'USD', 0.95 / 0.8],
    ['USD', 'JPY', 0.8 / 0.007],
    ['GBP', 'CHF', undefined], // a price of 0 is no price
    ['CHF', 'GBP', undefined],
  ])('%s in %s', (from, to, want) => {
    const r = crossRate(values, from, to);
    if (want === undefined) expect(r).toBeUndefined();
    else expect(r).toBeCloseTo(want, 10);
  });
});

describe('converter', () => {
  it.each([
    ['1000', 1, 1000],
    ["1'000,50", 2, 2001],
    [' 2 500 ', 0.5, 1250],
    ['12abc', 1, undefined],
    ['', 1, undefined],
    ['1000', undefined, undefined],
  ])('%j at %s', (text, rate, want) => {
    expect(convertAmount(text, rate)).toBe(want);
  });

  it('reads a decimal with the first comma as the point and refuses trailing text', () => {
    expect(readDecimal('1,5')).toBe(1.5);
    expect(readDecimal('1.5%')).toBeNaN();
  });
});

describe('bank rates', () => {
  it('quotes the yen per 100 and spreads both margins around the mid rate', () => {
    const rows = bankRates(values, marginOf('1,5'), marginOf('4'));
    const byCurrency = Object.fromEntries(rows.map((r) => [r.currency, r]));
    expect(byCurrency.JPY.per).toBe(100);
    expect(byCurrency.JPY.mid).toBeCloseTo(0.7);
    expect(byCurrency.EUR.mid).toBeCloseTo(0.95);
    expect(byCurrency.EUR.transferBuy).toBeCloseTo(0.95 * 0.985);
    expect(byCurrency.EUR.transferSell).toBeCloseTo(0.95 * 1.015);
    expect(byCurrency.EUR.cashBuy).toBeCloseTo(0.95 * 0.96);
    expect(byCurrency.EUR.cashSell).toBeCloseTo(0.95 * 1.04);
    expect(byCurrency.GBP.mid).toBeUndefined();
    expect(byCurrency.GBP.transferBuy).toBeUndefined();
  });

  it.each([
    ['1.5', 0.015],
    ['0', 0],
    ['abc', 0],
    ['', 0],
  ])('margin %j is %s', (text, want) => {
    expect(marginOf(text)).toBeCloseTo(want);
  });
});
