// Summaries of a series over fixed buckets of 2, 4, 8 … bars, built once per series and bucket size.
// Below one pixel per bar the chart reads these instead of every bar, so a zoomed-out frame costs
// about as much as the plot is wide; a bucket is narrower than half a pixel, so the picture keeps
// its shape.
import { readValues } from './numeric';

export interface LineBuckets {
  readonly size: number;
  /** Lowest and highest value, first and last value (NaN where the bucket has none). */
  readonly lo: Float64Array;
  readonly hi: Float64Array;
  readonly first: Float64Array;
  readonly last: Float64Array;
  /** The bucket starts or ends with a missing value (a line breaks there). */
  readonly openStart: Uint8Array;
  readonly openEnd: Uint8Array;
}

export interface CandleBuckets {
  readonly size: number;
  /** Low-high range of the rising and of the falling bars (Infinity/−Infinity when none). */
  readonly upLo: Float64Array;
  readonly upHi: Float64Array;
  readonly downLo: Float64Array;
  readonly downHi: Float64Array;
}

const lineCache = new WeakMap<Float64Array, Map<number, LineBuckets>>();
const candleCache = new WeakMap<Float64Array, Map<number, CandleBuckets>>();

/** The bucket size for a bar width: the largest power of two up to half the bars per pixel, or 0. */
export function bucketSize(bw: number): number {
  const perPixel = 1 / bw;
  if (perPixel < 4) return 0;
  return 2 ** Math.floor(Math.log2(perPixel / 2));
}

export function lineBuckets(s: Float64Array, size: number): LineBuckets {
  let bySize = lineCache.get(s);
  if (!bySize) lineCache.set(s, (bySize = new Map()));
  const known = bySize.get(size);
  if (known) return known;
  readValues(s, 0, s.length - 1);
  const m = Math.ceil(s.length / size);
  const b = {
    size,
    lo: new Float64Array(m),
    hi: new Float64Array(m),
    first: new Float64Array(m),
    last: new Float64Array(m),
    openStart: new Uint8Array(m),
    openEnd: new Uint8Array(m),
  };
  for (let k = 0; k < m; k++) {
    const a = k * size;
    const e = Math.min(s.length, a + size);
    let lo = Infinity;
    let hi = -Infinity;
    let first = NaN;
    let last = NaN;
    for (let i = a; i < e; i++) {
      const v = s[i];
      if (v !== v) continue;
      if (first !== first) first = v;
      last = v;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    b.lo[k] = first === first ? lo : NaN;
    b.hi[k] = first === first ? hi : NaN;
    b.first[k] = first;
    b.last[k] = last;
    b.openStart[k] = s[a] !== s[a] ? 1 : 0;
    b.openEnd[k] = s[e - 1] !== s[e - 1] ? 1 : 0;
  }
  bySize.set(size, b);
  return b;
}

export function candleBuckets(o: Float64Array, h: Float64Array, l: Float64Array, c: Float64Array, size: number): CandleBuckets {
  let bySize = candleCache.get(c);
  if (!bySize) candleCache.set(c, (bySize = new Map()));
  const known = bySize.get(size);
  if (known) return known;
  const m = Math.ceil(c.length / size);
  const b = {
    size,
    upLo: new Float64Array(m).fill(Infinity),
    upHi: new Float64Array(m).fill(-Infinity),
    downLo: new Float64Array(m).fill(Infinity),
    downHi: new Float64Array(m).fill(-Infinity),
  };
  for (let i = 0; i < c.length; i++) {
    const k = (i / size) | 0;
    if (c[i] >= o[i]) {
      if (l[i] < b.upLo[k]) b.upLo[k] = l[i];
      if (h[i] > b.upHi[k]) b.upHi[k] = h[i];
    } else {
      if (l[i] < b.downLo[k]) b.downLo[k] = l[i];
      if (h[i] > b.downHi[k]) b.downHi[k] = h[i];
    }
  }
  bySize.set(size, b);
  return b;
}

/** Lowest and highest finite value of s[i0..i1], read from buckets of 64 where whole ones fit. */
export function rangeMinMax(s: Float64Array, i0: number, i1: number, acc: { min: number; max: number }): void {
  const size = 64;
  let min = acc.min;
  let max = acc.max;
  if (i1 - i0 < 4096) {
    for (let i = i0; i <= i1; i++) {
      const v = s[i];
      if (v < min) min = v;
      if (v > max) max = v;
    }
  } else {
    const b = lineBuckets(s, size);
    const k0 = Math.ceil(i0 / size);
    const k1 = Math.floor((i1 + 1) / size) - 1;
    for (let i = i0; i < k0 * size; i++) {
      const v = s[i];
      if (v < min) min = v;
      if (v > max) max = v;
    }
    for (let k = k0; k <= k1; k++) {
      if (b.lo[k] < min) min = b.lo[k];
      if (b.hi[k] > max) max = b.hi[k];
    }
    for (let i = (k1 + 1) * size; i <= i1; i++) {
      const v = s[i];
      if (v < min) min = v;
      if (v > max) max = v;
    }
  }
  acc.min = min;
  acc.max = max;
}

/** Pixel column of bucket k: that of the middle of its bars that lie within i0..i1. */
export function bucketColumn(k: number, size: number, i0: number, i1: number, start: number, bw: number): number {
  const a = Math.max(k * size, i0);
  const e = Math.min(k * size + size - 1, i1);
  return Math.floor(((a + e) / 2 - start + 0.5) * bw);
}
