import { describe, expect, it } from 'vitest';
import { highest, highestIndex, lowest, lowestIndex } from './series';

// The rolling extremes against a direct pass over each window: gaps anywhere in a window give no
// value, windows longer than the history give none at all, and ties take the later bar.

function direct(x: Float64Array, n: number, pick: (w: number[]) => number): (number | null)[] {
  return Array.from(x, (_, i) => {
    if (i - n + 1 < 0) return null;
    const w = Array.from(x.subarray(i - n + 1, i + 1));
    return w.some((v) => Number.isNaN(v)) ? null : pick(w);
  });
}
const plain = (s: Float64Array) => Array.from(s, (v) => (Number.isNaN(v) ? null : v));

/** A seeded walk with repeated values and gaps, so ties, gaps and block edges all occur. */
function walk(count: number, gaps: number[]): Float64Array {
  const x = new Float64Array(count);
  let seed = 7;
  let p = 50;
  for (let i = 0; i < count; i++) {
    seed = (seed * 16807) % 2147483647;
    p += Math.round(((seed % 1000) / 1000 - 0.5) * 4);
    x[i] = p;
  }
  for (const g of gaps) x[g] = NaN;
  return x;
}

describe('rolling extremes', () => {
  const inputs = [walk(97, []), walk(97, [0]), walk(97, [13, 14, 60]), walk(97, [96]), walk(5, [2])];
  const lengths = [1, 2, 3, 5, 7, 13, 14, 26, 52, 96, 97, 98];

  it.each(lengths)('gives the direct extreme of every window of %i bars', (n) => {
    for (const x of inputs) {
      expect(plain(highest(x, n))).toEqual(direct(x, n, (w) => Math.max(...w)));
      expect(plain(lowest(x, n))).toEqual(direct(x, n, (w) => Math.min(...w)));
      const last = (w: number[], v: number) => w.lastIndexOf(v);
      expect(plain(highestIndex(x, n))).toEqual(direct(x, n, (w) => last(w, Math.max(...w))).map((k, i) => (k === null ? null : i - n + 1 + k)));
      expect(plain(lowestIndex(x, n))).toEqual(direct(x, n, (w) => last(w, Math.min(...w))).map((k, i) => (k === null ? null : i - n + 1 + k)));
    }
  });

  it('writes every position of a reused array', () => {
    const x = walk(40, [9]);
    const into = new Float64Array(40).fill(123);
    expect(plain(highest(x, 6, into))).toEqual(direct(x, 6, (w) => Math.max(...w)));
  });
});
