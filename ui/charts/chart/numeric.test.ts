import { describe, expect, it } from 'vitest';
import type { Candle } from '../market-types';
import { lineBuckets } from './lod';
import { frameLayout, prepareChart } from './model';
import { readValues, toNumeric } from './numeric';
import type { IndicatorOutput } from './types';

describe('series as numbers', () => {
  it('turns missing and infinite values into NaN and pads a short series', () => {
    const a = toNumeric([1, null, Infinity, -Infinity, NaN, undefined as unknown as null, -2.5], 9);
    readValues(a, 0, 8);
    expect(Array.from(a)).toEqual([1, NaN, NaN, NaN, NaN, NaN, -2.5, NaN, NaN]);
  });

  it('uses a clean typed series as it is and copies one with infinite values', () => {
    const clean = Float64Array.of(1, NaN, 3);
    expect(toNumeric(clean, 3)).toBe(clean);
    const dirty = Float64Array.of(1, Infinity, 3);
    const a = toNumeric(dirty, 3);
    readValues(a, 0, 2);
    expect(Array.from(a)).toEqual([1, NaN, 3]);
    expect(dirty[1]).toBe(Infinity);
  });

  it('converts a series once and reads each range of bars as it is asked for', () => {
    const n = 10_000;
    const s = Array.from({ length: n }, (_, i) => (i % 7 === 0 ? null : i));
    const a = toNumeric(s, n);
    expect(toNumeric(s, n)).toBe(a);
    const ranges: [number, number][] = [
      [9_990, 9_999],
      [-5, 3],
      [2_047, 2_049],
      [5_000, 4_000],
      [0, n - 1],
    ];
    for (const [i0, i1] of ranges) {
      readValues(a, i0, i1);
      for (let i = Math.max(0, i0); i <= Math.min(n - 1, i1); i++) expect(a[i]).toBe(i % 7 === 0 ? NaN : i);
    }
  });
});

describe('a long series given as a list', () => {
  const n = 30_000;
  const candles: Candle[] = Array.from({ length: n }, (_, i) => ({ t: i * 86_400_000, o: 100, h: 101, l: 99, c: 100 }));
  // An overlay far above the prices in the first half, below them in the second.
  const line = Array.from({ length: n }, (_, i) => (i < 10 ? null : i < n / 2 ? 500 + (i % 13) : 10 + (i % 5)));
  const out: IndicatorOutput = { label: 'L', color: '#fff', overlays: [{ s: line, color: '#fff' }], bands: [], panes: [], markers: [] };
  const size = { width: 874, height: 464 };

  it.each([
    ['the last bars', { start: n - 400, end: n + 4 }, 10, 101],
    ['the first bars', { start: 0, end: 400 }, 99, 512],
    ['every bar', { start: 0, end: n }, 10, 512],
  ])('scales %s by the overlay values of exactly those bars', (_, view, min, max) => {
    const p = prepareChart({ candles, outputs: [out] });
    const f = frameLayout(p, view, size);
    const pad = (max - min) * 0.08;
    expect(f.lo).toBeCloseTo(min - pad, 9);
    expect(f.hi).toBeCloseTo(max + pad, 9);
  });

  it('summarises the whole series when zoomed out, whatever was read before', () => {
    const p = prepareChart({ candles, outputs: [{ ...out, overlays: [{ s: line.slice(), color: '#fff' }] }] });
    frameLayout(p, { start: n - 400, end: n + 4 }, size);
    const b = lineBuckets(p.overlays[0].s, 1024);
    expect(b.hi[3]).toBe(512);
    expect(b.lo[Math.floor(n / 1024) - 1]).toBe(10);
  });
});
