// Series as the chart reads them: numbers, NaN where a bar has no value. A list of numbers and
// nulls is converted block by block when a frame first reaches its bars, so the first frame of a
// long history costs what it shows rather than the length of the history.
import type { Series } from './types';

/** Bars converted at a time. */
const BLOCK = 256;

interface Source {
  readonly s: Series;
  /** 1 for each block already converted. */
  readonly done: Uint8Array;
  left: number;
}

/** Converted arrays that still have blocks to read from their series. */
const sources = new WeakMap<Float64Array, Source>();
const converted = new WeakMap<Series, Float64Array>();

/**
 * Typed series already found to hold only finite values or NaN: the chart prepares every output
 * again when one indicator changes, and a long history should not be scanned each time.
 */
const finite = new WeakSet<Float64Array>();

function finiteOrNaN(a: Float64Array): boolean {
  if (finite.has(a)) return true;
  for (let i = 0; i < a.length; i++) {
    const v = a[i];
    if (v === Infinity || v === -Infinity) return false;
  }
  finite.add(a);
  return true;
}

/**
 * The series as numbers of the given length, once per series. A typed series of that length with
 * only finite values or NaN is used as it is; otherwise its values become readable bar range by
 * bar range through `readValues`.
 */
export function toNumeric(s: Series, length: number): Float64Array {
  if (s instanceof Float64Array && s.length === length && finiteOrNaN(s)) return s;
  let a = converted.get(s);
  if (!a || a.length !== length) {
    a = new Float64Array(length);
    const blocks = Math.ceil(length / BLOCK);
    if (blocks > 0) sources.set(a, { s, done: new Uint8Array(blocks), left: blocks });
    converted.set(s, a);
  }
  return a;
}

/** Makes bars i0..i1 of an array from `toNumeric` readable (nothing to do for the others). */
export function readValues(a: Float64Array, i0: number, i1: number): void {
  const src = sources.get(a);
  if (!src) return;
  const k0 = Math.max(0, Math.floor(i0 / BLOCK));
  const k1 = Math.min(src.done.length - 1, Math.floor(i1 / BLOCK));
  for (let k = k0; k <= k1; k++) {
    if (src.done[k]) continue;
    const from = k * BLOCK;
    const to = Math.min(a.length, from + BLOCK);
    const s = src.s;
    const m = Math.min(to, s.length);
    for (let i = from; i < m; i++) {
      const v = s[i];
      // v − v is 0 exactly for finite numbers (NaN for NaN and ±Infinity).
      a[i] = v !== null && v !== undefined && v - v === 0 ? v : NaN;
    }
    for (let i = Math.max(from, m); i < to; i++) a[i] = NaN;
    src.done[k] = 1;
    src.left--;
  }
  if (src.left === 0) sources.delete(a);
}
