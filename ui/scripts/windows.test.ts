// The running-sum and deque windows against plain per-bar recomputation, on random series with
// gaps (NaN) and infinite values.
import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { cumulative, ema, rma, shift, smooth, windowExtreme, windowMean, windowStdev, windowSum, windowWeighted } from './windows';

/** The window rule done naively: missing before bar n − 1 and wherever the window holds a gap. */
function naiveWindow(x: readonly number[], n: number, f: (w: readonly number[]) => number): number[] {
  return x.map((_, i) => {
    if (i < n - 1) return NaN;
    const w = x.slice(i - n + 1, i + 1);
    return w.every(Number.isFinite) ? f(w) : NaN;
  });
}

const total = (w: readonly number[]) => w.reduce((a, b) => a + b, 0);
const mean = (w: readonly number[]) => total(w) / w.length;

const naive: Readonly<Record<string, (x: readonly number[], n: number) => number[]>> = {
  sum: (x, n) => naiveWindow(x, n, total),
  mean: (x, n) => naiveWindow(x, n, mean),
  stdev: (x, n) =>
    naiveWindow(x, n, (w) => {
      const m = mean(w);
      return Math.sqrt(mean(w.map((v) => (v - m) ** 2)));
    }),
  weighted: (x, n) => naiveWindow(x, n, (w) => total(w.map((v, k) => v * (k + 1))) / ((n * (n + 1)) / 2)),
  highest: (x, n) => naiveWindow(x, n, (w) => Math.max(...w)),
  lowest: (x, n) => naiveWindow(x, n, (w) => Math.min(...w)),
};

const fast: Readonly<Record<string, (x: Float64Array, n: number) => Float64Array>> = {
  sum: windowSum,
  mean: windowMean,
  stdev: windowStdev,
  weighted: windowWeighted,
  highest: (x, n) => windowExtreme(x, n, 1),
  lowest: (x, n) => windowExtreme(x, n, -1),
};

/** The smoothing rule done naively: gaps skipped, seeded by the mean of the first n present values. */
function naiveSmooth(x: readonly number[], n: number, alpha: number): number[] {
  const seen: number[] = [];
  let prev = NaN;
  return x.map((v) => {
    if (Number.isNaN(v)) return NaN;
    seen.push(v);
    if (seen.length < n) return NaN;
    prev = seen.length === n ? mean(seen) : prev * (1 - alpha) + v * alpha;
    return prev;
  });
}

function expectSame(got: Float64Array, want: readonly number[]) {
  expect(got.length).toBe(want.length);
  want.forEach((w, i) => {
    if (!Number.isFinite(w)) expect(got[i], `bar ${i}`).toBe(w);
    else expect(Math.abs(got[i] - w), `bar ${i}: ${got[i]} vs ${w}`).toBeLessThanOrEqual(1e-7 * Math.max(1, Math.abs(w)));
  });
}

const value = fc.oneof(
  { weight: 12, arbitrary: fc.double({ min: -1000, max: 1000, noNaN: true }) },
  { weight: 2, arbitrary: fc.constant(NaN) },
  { weight: 1, arbitrary: fc.constantFrom(Infinity, -Infinity) },
);
const seriesWithGaps = fc.array(value, { maxLength: 150 });
const length = fc.integer({ min: 1, max: 25 });
const settings = { seed: 20261214, numRuns: 300 };

describe('windows match the naive computation', () => {
  test.each(Object.keys(naive))('%s', (name) => {
    fc.assert(
      fc.property(seriesWithGaps, length, (x, n) => {
        // The running windows treat an infinite value as a gap; the naive ones do the same.
        expectSame(fast[name](Float64Array.from(x), n), naive[name](x, n));
      }),
      settings,
    );
  });

  test.each([
    ['ema', ema, (n: number) => 2 / (n + 1)],
    ['rma', rma, (n: number) => 1 / n],
  ] as const)('%s', (_name, f, alpha) => {
    const finite = fc.array(fc.oneof({ weight: 8, arbitrary: fc.double({ min: -1000, max: 1000, noNaN: true }) }, { weight: 2, arbitrary: fc.constant(NaN) }), { maxLength: 150 });
    fc.assert(
      fc.property(finite, length, (x, n) => {
        expectSame(f(Float64Array.from(x), n), naiveSmooth(x, n, alpha(n)));
      }),
      settings,
    );
  });

  test('shift and running sum', () => {
    fc.assert(
      fc.property(seriesWithGaps, length, (x, n) => {
        expectSame(shift(Float64Array.from(x), n), x.map((_, i) => (i >= n ? x[i - n] : NaN)));
        const finite = x.map((v) => (Number.isFinite(v) ? v : NaN));
        let sum = 0;
        expectSame(cumulative(Float64Array.from(finite)), finite.map((v) => (sum += Number.isNaN(v) ? 0 : v)));
      }),
      settings,
    );
  });

  test('the standard deviation keeps its precision on large prices with small moves', () => {
    const x = Float64Array.from({ length: 5000 }, (_, i) => 1e6 + (i % 2) * 0.01);
    const s = windowStdev(x, 20);
    expect(s[4999]).toBeCloseTo(0.005, 9);
    expect(smooth(Float64Array.from([1, 2, 3]), 3, 0.5)[2]).toBe(2);
  });
});
