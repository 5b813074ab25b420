import { describe, expect, it } from 'vitest';
import { bucketSize, rangeMinMax } from './lod';

describe('rangeMinMax', () => {
  const n = 5_000;
  const s = new Float64Array(n);
  let seed = 3;
  for (let i = 0; i < n; i++) {
    seed = (seed * 16807) % 2147483647;
    s[i] = i < 70 || i % 311 === 0 ? NaN : seed / 2147483647 - 0.5 + Math.sin(i / 50);
  }

  it.each([
    [0, n - 1],
    [0, 69],
    [63, 64],
    [65, 4_000],
    [128, 191],
    [1, 255],
    [4_999, 4_999],
  ])('over %s..%s equals a scan of every value, missing ones left out', (i0, i1) => {
    let min = Infinity;
    let max = -Infinity;
    for (let i = i0; i <= i1; i++) {
      if (Number.isNaN(s[i])) continue;
      min = Math.min(min, s[i]);
      max = Math.max(max, s[i]);
    }
    const acc = { min: Infinity, max: -Infinity };
    rangeMinMax(s, i0, i1, acc);
    expect(acc).toEqual({ min, max });
  });
});

describe('bucketSize', () => {
  it.each([
    [1.5, 0],
    [0.3, 0],
    [0.25, 2],
    [0.01, 32],
    [0.0096, 32],
    [0.001, 256],
  ])('at %s px per bar reads buckets of %s bars', (bw, size) => expect(bucketSize(bw)).toBe(size));
});
