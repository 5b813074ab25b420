import { describe, expect, it } from 'vitest';
import { parseSwissDate, swissDate } from './dates';

describe('Swiss date entry', () => {
  it.each([
    ['14.12.2026', '2026-12-14'],
    ['1.2.2026', '2026-02-01'],
    [' 01.02.26 ', '2026-02-01'],
    ['2026-12-14', '2026-12-14'],
    ['29.02.2028', '2028-02-29'],
    ['29.02.2026', null],
    ['12/14/2026', null],
    ['14.13.2026', null],
    ['14.12.', null],
    ['', null],
  ])('%s', (text, date) => {
    expect(parseSwissDate(text)).toBe(date);
  });

  it('shows a date text as dd.mm.yyyy and leaves anything else alone', () => {
    expect(swissDate('2026-02-01')).toBe('01.02.2026');
    expect(swissDate('')).toBe('');
    expect(parseSwissDate(swissDate('2026-07-31'))).toBe('2026-07-31');
  });
});
