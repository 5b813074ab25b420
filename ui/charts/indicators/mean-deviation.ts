// Mean absolute deviation of the last n values from their own mean, for the CCI. Long windows split
// their values at the mean into two heaps (at or below it, above it) with counts and sums; the
// deviation is then (mean × count below − sum below) + (sum above − mean × count above). As the
// window slides the mean moves only a little, so few values change sides, and a bar costs a few
// logarithmic heap steps instead of a pass over the window. Once per window length the heaps drop
// the values that have left and the sums are taken afresh, so rounding never piles up.
import { emptied, type Values } from './series';

// Up to this length a direct pass over the window is faster than the heaps' bookkeeping.
const DIRECT_UP_TO = 64;

/** Mean absolute deviation of each window with a mean (x has no gaps there). */
export function meanDeviation(x: Values, mean: Values, n: number, into?: Values): Values {
  const out = emptied(into, x.length);
  return n <= DIRECT_UP_TO ? direct(x, mean, n, out) : heaped(x, mean, n, out);
}

function direct(x: Values, mean: Values, n: number, out: Values): Values {
  for (let i = n - 1; i < x.length; i++) {
    const m = mean[i];
    if (m !== m) continue;
    let s = 0;
    for (let j = i - n + 1; j <= i; j++) s += Math.abs(x[j] - m);
    out[i] = s / n;
  }
  return out;
}

/** A binary min-heap of bars by key (the max-heap of the values below holds them negated). */
interface BarHeap {
  readonly bars: Int32Array;
  readonly keys: Float64Array;
  size: number;
}

const barHeap = (capacity: number): BarHeap => ({ bars: new Int32Array(capacity), keys: new Float64Array(capacity), size: 0 });

function push(h: BarHeap, bar: number, key: number): void {
  const { bars, keys } = h;
  let k = h.size++;
  while (k > 0) {
    const parent = (k - 1) >> 1;
    if (keys[parent] <= key) break;
    bars[k] = bars[parent];
    keys[k] = keys[parent];
    k = parent;
  }
  bars[k] = bar;
  keys[k] = key;
}

function siftDown(h: BarHeap, k: number): void {
  const { bars, keys, size } = h;
  const bar = bars[k];
  const key = keys[k];
  for (;;) {
    let child = 2 * k + 1;
    if (child >= size) break;
    if (child + 1 < size && keys[child + 1] < keys[child]) child++;
    if (keys[child] >= key) break;
    bars[k] = bars[child];
    keys[k] = keys[child];
    k = child;
  }
  bars[k] = bar;
  keys[k] = key;
}

function popTop(h: BarHeap): void {
  const last = --h.size;
  if (last > 0) {
    h.bars[0] = h.bars[last];
    h.keys[0] = h.keys[last];
    siftDown(h, 0);
  }
}

/** Drops the bars before `first` and restores the heap order; the sum of the keys kept. */
function compact(h: BarHeap, first: number): number {
  let size = 0;
  let sum = 0;
  for (let k = 0; k < h.size; k++) {
    if (h.bars[k] < first) continue;
    h.bars[size] = h.bars[k];
    h.keys[size] = h.keys[k];
    sum += h.keys[k];
    size++;
  }
  h.size = size;
  for (let k = (size >> 1) - 1; k >= 0; k--) siftDown(h, k);
  return sum;
}

function heaped(x: Values, mean: Values, n: number, out: Values): Values {
  const len = x.length;
  const below = barHeap(2 * n + 1);
  const above = barHeap(2 * n + 1);
  // The side of the value in each window slot (bar i sits in slot i mod n).
  const isAbove = new Uint8Array(n);
  let countBelow = 0;
  let countAbove = 0;
  let sumBelow = 0;
  let sumAbove = 0;
  let split = Infinity;
  let compactAt = n - 1;
  for (let i = 0; i < len; i++) {
    const slot = i % n;
    if (i >= n) {
      const old = x[i - n];
      if (old === old) {
        if (isAbove[slot]) {
          countAbove--;
          sumAbove -= old;
        } else {
          countBelow--;
          sumBelow -= old;
        }
      }
    }
    const v = x[i];
    if (v === v) {
      if (v > split) {
        push(above, i, v);
        isAbove[slot] = 1;
        countAbove++;
        sumAbove += v;
      } else {
        push(below, i, -v);
        isAbove[slot] = 0;
        countBelow++;
        sumBelow += v;
      }
    }
    const first = i - n + 1;
    if (i >= compactAt) {
      compactAt = i + n;
      sumBelow = -compact(below, first);
      sumAbove = compact(above, first);
    }
    const m = mean[i];
    if (m !== m) continue;
    split = m;
    // Values that left the window stay in the heaps until they come to the top or the heaps are
    // compacted: their counts and sums were taken off when they left.
    while (above.size > 0 && above.keys[0] <= m) {
      const bar = above.bars[0];
      const value = above.keys[0];
      popTop(above);
      if (bar < first) continue;
      push(below, bar, -value);
      isAbove[bar % n] = 0;
      countAbove--;
      countBelow++;
      sumAbove -= value;
      sumBelow += value;
    }
    while (below.size > 0 && -below.keys[0] > m) {
      const bar = below.bars[0];
      const value = -below.keys[0];
      popTop(below);
      if (bar < first) continue;
      push(above, bar, value);
      isAbove[bar % n] = 1;
      countBelow--;
      countAbove++;
      sumBelow -= value;
      sumAbove += value;
    }
    const dev = m * countBelow - sumBelow + (sumAbove - m * countAbove);
    out[i] = dev > 0 ? dev / n : 0;
  }
  return out;
}
