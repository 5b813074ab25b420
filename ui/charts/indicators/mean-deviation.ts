// Mean absolute deviation of the last n values from their own mean, for the CCI. The window's
// values are split at the mean into two heaps (those at or below it, those above it) with their
// sums; then the deviation is (mean × count below − sum below) + (sum above − mean × count above).
// As the window slides, the mean moves only a little, so only the few values it passes change
// sides, and a bar costs a few logarithmic heap steps instead of a pass over the window. The
// sums are taken afresh from the heaps once per window length, so rounding never piles up.
import { emptied, type Values } from './series';

/**
 * A binary min-heap of window slots by key, which knows where each slot sits (`at`, shared by
 * both heaps, as a slot is in one of them), so any slot can be taken out.
 */
interface SlotHeap {
  readonly slots: Int32Array;
  readonly keys: Float64Array;
  size: number;
}

const slotHeap = (capacity: number): SlotHeap => ({ slots: new Int32Array(capacity), keys: new Float64Array(capacity), size: 0 });

function settle(h: SlotHeap, at: Int32Array, k: number, slot: number, key: number): void {
  const { slots, keys } = h;
  // Up while the parent is larger, then down while a child is smaller.
  while (k > 0) {
    const parent = (k - 1) >> 1;
    if (keys[parent] <= key) break;
    slots[k] = slots[parent];
    keys[k] = keys[parent];
    at[slots[k]] = k;
    k = parent;
  }
  for (;;) {
    let child = 2 * k + 1;
    if (child >= h.size) break;
    if (child + 1 < h.size && keys[child + 1] < keys[child]) child++;
    if (keys[child] >= key) break;
    slots[k] = slots[child];
    keys[k] = keys[child];
    at[slots[k]] = k;
    k = child;
  }
  slots[k] = slot;
  keys[k] = key;
  at[slot] = k;
}

function push(h: SlotHeap, at: Int32Array, slot: number, key: number): void {
  settle(h, at, h.size++, slot, key);
}

function removeAt(h: SlotHeap, at: Int32Array, k: number): void {
  const last = --h.size;
  if (k !== last) settle(h, at, k, h.slots[last], h.keys[last]);
}

/** Mean absolute deviation of each window with a mean (x has no gaps there). */
export function meanDeviation(x: Values, mean: Values, n: number, into?: Values): Values {
  const len = x.length;
  const out = emptied(into, len);
  // The window's value k bars ago sits in slot (i − k) mod n; the max-heap holds negated keys.
  const below = slotHeap(n);
  const above = slotHeap(n);
  const at = new Int32Array(n);
  const isAbove = new Uint8Array(n);
  const value = new Float64Array(n);
  let sumBelow = 0;
  let sumAbove = 0;
  let split = Infinity;
  let rebuildAt = n - 1;
  for (let i = 0; i < len; i++) {
    const slot = i % n;
    const v = x[i];
    const old = i >= n ? value[slot] : NaN;
    const goesAbove = v > split;
    if (old === old) {
      const heap = isAbove[slot] ? above : below;
      if (isAbove[slot]) sumAbove -= old;
      else sumBelow -= old;
      // The new value takes the leaving one's place when both belong to the same heap.
      if (v === v && goesAbove === (isAbove[slot] === 1)) settle(heap, at, at[slot], slot, goesAbove ? v : -v);
      else removeAt(heap, at, at[slot]);
    }
    value[slot] = v;
    if (v === v) {
      if (!(old === old && goesAbove === (isAbove[slot] === 1))) {
        if (goesAbove) push(above, at, slot, v);
        else push(below, at, slot, -v);
      }
      if (goesAbove) sumAbove += v;
      else sumBelow += v;
      isAbove[slot] = goesAbove ? 1 : 0;
    }
    const m = mean[i];
    if (m !== m) continue;
    split = m;
    while (above.size > 0 && above.keys[0] <= m) {
      const s = above.slots[0];
      removeAt(above, at, 0);
      push(below, at, s, -value[s]);
      isAbove[s] = 0;
      sumAbove -= value[s];
      sumBelow += value[s];
    }
    while (below.size > 0 && -below.keys[0] > m) {
      const s = below.slots[0];
      removeAt(below, at, 0);
      push(above, at, s, value[s]);
      isAbove[s] = 1;
      sumBelow -= value[s];
      sumAbove += value[s];
    }
    if (i >= rebuildAt) {
      rebuildAt = i + n;
      sumBelow = 0;
      sumAbove = 0;
      for (let k = 0; k < below.size; k++) sumBelow -= below.keys[k];
      for (let k = 0; k < above.size; k++) sumAbove += above.keys[k];
    }
    const dev = m * below.size - sumBelow + (sumAbove - m * above.size);
    out[i] = dev > 0 ? dev / n : 0;
  }
  return out;
}
