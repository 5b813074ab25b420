import { describe, expect, it } from 'vitest';
import { alignedReturns, pearson } from './aligned-returns';
import type { Candle } from './market-types';

const DAY = 86_400_000;
const bar = (day: number, c: number, hour = 0): Candle => ({ t: day * DAY + hour * 3_600_000, o: c, h: c, l: c, c });

describe('returns aligned by day', () => {
  it('pairs only days both series traded, so a gap never pairs different days', () => {
    // b misses day 2: its move from day 1 to day 3 must meet a's move over the same two days.
    const a = [bar(1, 100), bar(2, 110), bar(3, 121), bar(4, 121)];
    const b = [bar(1, 50), bar(3, 60, 16), bar(4, 66)];
    const r = alignedReturns(a, b);
    expect(r.a).toHaveLength(2);
    expect(r.a[0]).toBeCloseTo(0.21);
    expect(r.b[0]).toBeCloseTo(0.2);
    expect(r.a[1]).toBeCloseTo(0);
    expect(r.b[1]).toBeCloseTo(0.1);
  });

  it('lines series of different lengths up by date and keeps the last values', () => {
    const a = Array.from({ length: 10 }, (_, i) => bar(i, 100 + i));
    const b = Array.from({ length: 4 }, (_, i) => bar(6 + i, 200 + (6 + i)));
    const r = alignedReturns(a, b, 2);
    expect(r.a).toEqual([108 / 107 - 1, 109 / 108 - 1]);
    expect(r.b).toEqual([208 / 207 - 1, 209 / 208 - 1]);
  });

  it.each([
    ['identical moves', [1, 2, 3, 4], [2, 4, 6, 8], 1],
    ['opposite moves', [1, 2, 3], [3, 2, 1], -1],
    ['a flat series (zero denominator)', [1, 1, 1], [1, 2, 3], 0],
  ])('pearson of %s', (_name, a, b, want) => {
    expect(pearson(a, b)).toBeCloseTo(want);
  });
});
