import { describe, expect, it } from 'vitest';
import { heikinAshi } from './heikin-ashi';

describe('heikinAshi', () => {
  it('averages each bar and opens at the middle of the previous bar', () => {
    const ha = heikinAshi([
      { t: 1, o: 10, h: 14, l: 8, c: 12, v: 100 },
      { t: 2, o: 12, h: 13, l: 9, c: 10 },
      { t: 3, o: 10, h: 20, l: 10, c: 19, v: 5 },
    ]);
    expect(ha).toEqual([
      // close (10+14+8+12)/4 = 11, open (10+12)/2 = 11
      { t: 1, o: 11, h: 14, l: 8, c: 11, v: 100 },
      // close 44/4 = 11, open (11+11)/2 = 11
      { t: 2, o: 11, h: 13, l: 9, c: 11 },
      // close 59/4 = 14.75, open (11+11)/2 = 11, low min(10, 11, 14.75) = 10
      { t: 3, o: 11, h: 20, l: 10, c: 14.75, v: 5 },
    ]);
  });

  it('stretches high and low to cover the averaged open and close', () => {
    const [, b] = heikinAshi([
      { t: 1, o: 100, h: 100, l: 100, c: 100 },
      { t: 2, o: 50, h: 52, l: 48, c: 50 },
    ]);
    expect(b.o).toBe(100);
    expect(b.h).toBe(100);
    expect(b.l).toBe(48);
  });

  it('keeps an empty series empty', () => {
    expect(heikinAshi([])).toEqual([]);
  });
});
