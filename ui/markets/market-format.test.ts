import { describe, expect, it } from 'vitest';
import type { Candle } from '../charts/market-types';
import { instrumentTypeLabel, returnOverBars, safeLink } from './market-format';

const bars = (...closes: number[]): Candle[] => closes.map((c, t) => ({ t, o: c, h: c, l: c, c }));

describe('instrumentTypeLabel', () => {
  it.each([
    ['Common Stock', 'Aktie'],
    ['ETF', 'ETF'],
    ['Mutual Fund', 'Fonds'],
    ['Crypto', 'Krypto'],
    ['Currency', 'Devisen'],
    ['FOREX', 'Devisen'],
    ['Index', 'Index'],
    ['Bond', 'Bond'],
    ['', ''],
    [undefined, ''],
    ['ETF stock basket', 'Aktie'], // the order of the tests decides
  ])('%s gives %s', (type, label) => {
    expect(instrumentTypeLabel(type)).toBe(label);
  });
});

describe('returnOverBars', () => {
  it.each([
    ['three candles and n = 5: last over first', bars(100, 105, 110), 5, 0.1],
    ['more than n candles: over the close n before the last', bars(50, 100, 90, 120), 2, 0.2],
    ['exactly n candles: over the first', bars(100, 90, 120), 3, 0.2],
    ['one candle: nothing', bars(100), 5, undefined],
    ['no candles: nothing', [], 5, undefined],
  ])('%s', (_name, candles, n, expected) => {
    const r = returnOverBars(candles, n);
    if (expected === undefined) expect(r).toBeUndefined();
    else expect(r).toBeCloseTo(expected, 12);
  });
});

describe('safeLink', () => {
  it.each([
    ['https://news.example.com/a?b=1', 'https://news.example.com/a?b=1'],
    ['http://example.org', 'http://example.org/'],
    ['javascript:alert(1)', null],
    ['JAVASCRIPT:alert(1)', null],
    ['data:text/html,<script>x</script>', null],
    ['file:///etc/passwd', null],
    ['/relative/path', null],
    ['', null],
    [undefined, null],
  ])('%s', (url, expected) => {
    expect(safeLink(url)).toBe(expected);
  });
});
