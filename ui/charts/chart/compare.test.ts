import { describe, expect, it } from 'vitest';
import type { Candle } from '../market-types';
import { alignComparison } from './compare';

const D = 86_400_000;
const bar = (t: number, c: number): Candle => ({ t, o: c, h: c, l: c, c });

describe('alignComparison', () => {
  it('carries the last close over missing days and has nothing before the first bar', () => {
    const main = [0, 1, 2, 3, 4, 5].map((d) => bar(d * D, 100 + d));
    const other = [bar(1 * D, 50), bar(2 * D, 51), bar(4 * D, 53)];
    expect(alignComparison(main, other, false)).toEqual([null, 50, 51, 51, 53, 53]);
  });

  it('matches daily bars by UTC day whatever their time of day', () => {
    const main = [bar(0, 1), bar(D, 1)];
    const other = [bar(22 * 3_600_000, 7), bar(D + 3_600_000, 8)];
    expect(alignComparison(main, other, false)).toEqual([7, 8]);
  });

  it('matches intraday bars by time', () => {
    const m = 60_000;
    const main = [bar(0, 1), bar(5 * m, 1), bar(10 * m, 1)];
    const other = [bar(4 * m, 9), bar(10 * m, 11)];
    expect(alignComparison(main, other, true)).toEqual([null, 9, 11]);
  });

  it('has no values without comparison bars', () => {
    expect(alignComparison([bar(0, 1), bar(D, 2)], [], false)).toEqual([null, null]);
  });
});
