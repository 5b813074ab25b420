// Mean absolute deviation of the last n values from their own mean, for the CCI. Long windows keep
// their values in a grid of value ranges (buckets), each with its count, sum and bounds; the
// deviation is (mean × count at or below − sum at or below) + (sum above − mean × count above),
// where the buckets below the mean's bucket count whole, from running totals, and only the mean's
// own bucket is looked at value by value, when its values lie on both sides of the mean. As the
// window slides the mean moves only a little, so the totals change by a bucket now and then. The
// grid is laid anew over the window's range when the prices have moved away from it, and every
// four window lengths, which also takes the sums afresh so rounding never piles up.
import { emptied, type Values } from './series';

// Up to this length a direct pass over the window is faster than the grid's bookkeeping.
const DIRECT_UP_TO = 64;

/** Mean absolute deviation of each window with a mean (x has no gaps there). */
export function meanDeviation(x: Values, mean: Values, n: number, into?: Values): Values {
  const out = emptied(into, x.length);
  return n <= DIRECT_UP_TO ? direct(x, mean, n, out) : bucketed(x, mean, n, out);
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

/** The window's values in a grid of buckets; see the top of this file. */
interface Grid {
  // Per window slot (bar i sits in slot i mod n): its value.
  readonly value: Float64Array;
  // Per window slot, at 3 × slot: its bucket (-1 without a value) and its neighbours in the bucket's list.
  readonly links: Int32Array;
  // Per bucket, at 4 × bucket: its count, sum, and bounds of its values (removals leave the bounds
  // as they were, so they may be wider than the values, never narrower).
  readonly cells: Float64Array;
  // Per bucket: its first slot (-1 when empty).
  readonly head: Int32Array;
}

/** Buckets for a window of n values: enough to hold a few values each where the values are dense. */
const bucketsFor = (n: number): number => Math.min(4096, Math.max(256, 2 ** Math.ceil(Math.log2(5 * n))));

/** A value's bucket: floor((v - origin) × scale), values off the grid in its first or last one. */
function bucketFor(v: number, origin: number, scale: number, last: number): number {
  const f = (v - origin) * scale;
  if (!(f > 0)) return 0;
  return f < last ? f | 0 : last;
}

/** Puts the value in `slot` into bucket b. */
function link(g: Grid, slot: number, b: number): void {
  const { value, head, links, cells } = g;
  const v = value[slot];
  const first = head[b];
  links[3 * slot] = b;
  links[3 * slot + 1] = first;
  links[3 * slot + 2] = -1;
  if (first >= 0) links[3 * first + 2] = slot;
  head[b] = slot;
  const c = 4 * b;
  cells[c]++;
  cells[c + 1] += v;
  if (v < cells[c + 2]) cells[c + 2] = v;
  if (v > cells[c + 3]) cells[c + 3] = v;
}

/** Takes the value in `slot` out of its bucket b. */
function unlink(g: Grid, slot: number, b: number): void {
  const { head, links, cells } = g;
  const next = links[3 * slot + 1];
  const prev = links[3 * slot + 2];
  if (prev >= 0) links[3 * prev + 1] = next;
  else head[b] = next;
  if (next >= 0) links[3 * next + 2] = prev;
  links[3 * slot] = -1;
  if (--cells[4 * b] === 0) emptyCell(cells, b);
  else cells[4 * b + 1] -= g.value[slot];
}

/** Resets bucket b to no values. */
function emptyCell(cells: Float64Array, b: number): void {
  cells[4 * b] = 0;
  cells[4 * b + 1] = 0;
  cells[4 * b + 2] = Infinity;
  cells[4 * b + 3] = -Infinity;
}

/** Fills the grid again for a new placement (see bucketFor). */
function lay(g: Grid, origin: number, scale: number): void {
  const { value, links, head, cells } = g;
  const last = head.length - 1;
  // Only buckets that hold values need emptying: a bucket is reset when its last value leaves.
  for (let slot = 0; slot < value.length; slot++) {
    const b = links[3 * slot];
    if (b < 0) continue;
    head[b] = -1;
    emptyCell(cells, b);
  }
  for (let slot = 0; slot < value.length; slot++) if (links[3 * slot] >= 0) link(g, slot, bucketFor(value[slot], origin, scale, last));
}

function bucketed(x: Values, mean: Values, n: number, out: Values): Values {
  const len = x.length;
  const buckets = bucketsFor(n);
  const g: Grid = {
    value: new Float64Array(n),
    links: new Int32Array(3 * n).fill(-1),
    cells: new Float64Array(4 * buckets),
    head: new Int32Array(buckets).fill(-1),
  };
  for (let b = 0; b < buckets; b++) emptyCell(g.cells, b);
  const { value, links, cells, head } = g;
  // The prices have moved away from the grid when many values share the mean's bucket; it is then
  // laid anew, at most eight times per window length.
  const crowded = Math.max(8, (4 * n) / buckets);
  let laidAt = -Infinity;
  const last = buckets - 1;
  // The grid's placement (see bucketFor), in locals rather than on the grid: a field that first
  // holds 0 and then a fraction makes the browser throw away the loop it has compiled.
  let origin = 0;
  let scale = 0;
  // The bucket of the last mean, and the count and sum of the buckets before it; the window's count and sum.
  let current = 0;
  let countBelow = 0;
  let sumBelow = 0;
  let values = 0;
  let total = 0;
  for (let i = 0, slot = 0; i < len; i++, slot = slot + 1 === n ? 0 : slot + 1) {
    // Bar i takes the slot of bar i - n, which leaves the window.
    const gone = links[3 * slot];
    if (gone >= 0) {
      const old = value[slot];
      unlink(g, slot, gone);
      values--;
      total -= old;
      if (gone < current) {
        countBelow--;
        sumBelow -= old;
      }
    }
    const v = x[i];
    if (v === v) {
      value[slot] = v;
      const b = bucketFor(v, origin, scale, last);
      link(g, slot, b);
      values++;
      total += v;
      if (b < current) {
        countBelow++;
        sumBelow += v;
      }
    }
    const m = mean[i];
    if (m !== m) continue;
    let b = bucketFor(m, origin, scale, last);
    const mixed = cells[4 * b + 3] > m && cells[4 * b + 2] <= m;
    if (i - laidAt >= 4 * n || (mixed && cells[4 * b] > crowded && i - laidAt >= n >> 3)) {
      laidAt = i;
      // The grid goes over the range of the window's values with room on both sides; the window's
      // sum is taken afresh.
      let lo = Infinity;
      let hi = -Infinity;
      total = 0;
      for (let s = 0; s < n; s++) {
        if (links[3 * s] < 0) continue;
        const w = value[s];
        if (w < lo) lo = w;
        if (w > hi) hi = w;
        total += w;
      }
      const room = (hi - lo) / 8;
      origin = lo - room;
      // A flat window, or one too wide for the number range, has everything in the first bucket;
      // its bounds then still spare the pass over its values.
      scale = hi > lo && Number.isFinite(hi - lo + 2 * room) ? buckets / (hi - lo + 2 * room) : 0;
      lay(g, origin, scale);
      b = bucketFor(m, origin, scale, last);
      current = 0;
      countBelow = 0;
      sumBelow = 0;
    }
    while (current < b) {
      countBelow += cells[4 * current];
      sumBelow += cells[4 * current + 1];
      current++;
    }
    while (current > b) {
      current--;
      countBelow -= cells[4 * current];
      sumBelow -= cells[4 * current + 1];
    }
    let atOrBelow = countBelow;
    let sumAtOrBelow = sumBelow;
    const c = 4 * b;
    if (cells[c + 3] <= m) {
      atOrBelow += cells[c];
      sumAtOrBelow += cells[c + 1];
    } else if (cells[c + 2] <= m) {
      for (let s = head[b]; s >= 0; s = links[3 * s + 1]) {
        const w = value[s];
        if (w <= m) {
          atOrBelow++;
          sumAtOrBelow += w;
        }
      }
    }
    const dev = m * atOrBelow - sumAtOrBelow + (total - sumAtOrBelow - m * (values - atOrBelow));
    out[i] = dev > 0 ? dev / n : 0;
  }
  return out;
}
