import { describe, expect, it } from 'vitest';
import { formatAxisChange, formatAxisCompact, formatAxisPrice, formatBarTime, isIntraday } from './formats';

describe('axis number formats', () => {
  it.each([
    [1234.5, '1’235'],
    [-1500, '\u22121’500'],
    [1000, '1’000'],
    [999.94, '999.9'],
    [100, '100.0'],
    [12.5, '12.50'],
    [1, '1.00'],
    [0.5, '0.5000'],
    [0, '0.0000'],
  ])('formatAxisPrice(%s) = %s', (v, text) => expect(formatAxisPrice(v)).toBe(text));

  it.each([
    [2.5e9, '2.5 Mrd'],
    [-3.4e6, '\u22123.4 Mio'],
    [1e6, '1.0 Mio'],
    [12_500, '13k'],
    [10_000, '10k'],
    [9_999, '9’999'],
    [42.5, '42.50'],
  ])('formatAxisCompact(%s) = %s', (v, text) => expect(formatAxisCompact(v)).toBe(text));

  it.each([
    [0.05, '+5.00 %'],
    [-0.0999, '−9.99 %'],
    [0.1, '+10.0 %'],
    [-0.25, '−25.0 %'],
    [0, '0.00 %'],
    [12, '+1’200.0 %'],
  ])('formatAxisChange(%s) = %s', (r, text) => expect(formatAxisChange(r)).toBe(text));
});

describe('bar times', () => {
  const day = Date.UTC(2026, 2, 5);
  const local = new Date(2026, 2, 5, 9, 30).getTime();
  it.each([
    ['1d', false, false, day, '5. März'],
    ['1d', true, false, day, '5. März 2026'],
    ['1wk', false, false, day, 'März 26'],
    ['1mo', true, false, day, '5. März 26'],
    [undefined, false, false, day, 'März 26'],
    ['5m', false, false, local, '09:30'],
    ['1h', false, true, local, '5. März'],
    ['15m', true, false, local, '5. März 26 09:30'],
  ] as const)('%s long=%s showDate=%s', (interval, long, showDate, t, text) => {
    expect(formatBarTime(t, interval, long, showDate)).toBe(text);
  });

  it.each([
    ['1m', true],
    ['5m', true],
    ['1h', true],
    ['1mo', false],
    ['1d', false],
    ['1wk', false],
    [undefined, false],
  ] as const)('isIntraday(%s) = %s', (interval, intraday) => expect(isIntraday(interval)).toBe(intraday));
});
