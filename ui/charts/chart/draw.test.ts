import { describe, expect, it } from 'vitest';
import type { Candle } from '../market-types';
import { paintChart, strokeSeries } from './draw';
import { frameLayout, prepareChart, type Frame } from './model';

/** Records the vertical strokes (moveTo, then lineTo straight down) the painter adds to a path. */
class RecordingPath {
  static spans: [number, number, number][] = [];
  private from: [number, number] | null = null;
  rect() {}
  moveTo(x: number, y: number) {
    this.from = [x, y];
  }
  lineTo(x: number, y: number) {
    if (this.from) RecordingPath.spans.push([x, this.from[1], y]);
    this.from = null;
  }
  closePath() {}
}
(globalThis as { Path2D?: unknown }).Path2D = RecordingPath;

/** A random walk with a warm-up of missing values, and optionally gaps inside. */
function wave(n: number, gaps: boolean): Float64Array {
  const s = new Float64Array(n);
  let v = 100;
  let seed = 7;
  for (let i = 0; i < n; i++) {
    seed = (seed * 16807) % 2147483647;
    v += (seed / 2147483647 - 0.5) * 4;
    s[i] = i < 200 || (gaps && i % 977 === 500) ? NaN : v;
  }
  return s;
}

describe('lines below one pixel per bar', () => {
  const n = 50_000;
  let s = wave(n, true);
  const candles: Candle[] = Array.from(s, (v, i) => ({ t: i * 86_400_000, o: 100, h: 100, l: 100, c: Number.isNaN(v) ? 100 : v }));
  const p = prepareChart({ candles, mode: 'line', outputs: [] });

  /** Per pixel column, the heights a polyline through every bar covers (with the segment arriving from the previous point). */
  function everyBar(f: Frame): Map<number, [number, number]> {
    const want = new Map<number, [number, number]>();
    let prev = NaN;
    for (let i = f.i0; i <= f.i1; i++) {
      if (Number.isNaN(s[i])) {
        prev = NaN;
        continue;
      }
      const c = Math.floor(f.x(i));
      const yy = f.y(s[i]);
      const lo = Number.isNaN(prev) ? yy : Math.min(yy, prev);
      const hi = Number.isNaN(prev) ? yy : Math.max(yy, prev);
      const e = want.get(c);
      want.set(c, e ? [Math.min(e[0], lo), Math.max(e[1], hi)] : [lo, hi]);
      prev = yy;
    }
    return want;
  }

  function drawn(f: Frame): { columns: Map<number, [number, number]>; rects: number } {
    RecordingPath.spans = [];
    const ctx = { lineWidth: 1, strokeStyle: '#fff', stroke() {} } as unknown as CanvasRenderingContext2D;
    strokeSeries(ctx, f, s, f.i0, f.i1, f.y);
    const columns = new Map<number, [number, number]>();
    for (const [x, top, bottom] of RecordingPath.spans) {
      const c = Math.floor(x);
      const e = columns.get(c);
      columns.set(c, e ? [Math.min(e[0], top + 0.5), Math.max(e[1], bottom - 0.5)] : [top + 0.5, bottom - 0.5]);
    }
    return { columns, rects: RecordingPath.spans.length };
  }

  it.each([
    // A few bars per pixel: every bar is read, the columns are exact, gaps included.
    [2_400, true, 0],
    // Fully zoomed out: buckets of bars, the shape within a pixel.
    [n * 1.3, false, 1],
  ])('with a span of %s bars (gaps: %s) covers each pixel column as the line through every bar does', (span, gaps, reach) => {
    s = wave(n, gaps);
    const f = frameLayout(p, { start: n - span * 0.9, end: n + span * 0.1 }, { width: 874, height: 464 });
    expect(f.bw).toBeLessThan(1);
    const want = everyBar(f);
    const got = drawn(f);
    expect(got.rects).toBeLessThan(800 + 100);
    expect([...got.columns.keys()].sort()).toEqual([...want.keys()].sort());
    // Each drawn column lies within what the full line covers in it and its neighbours (bars move
    // by less than a pixel), and each column of the full line is covered likewise.
    const near = (m: Map<number, [number, number]>, c: number, w: number): [number, number] => {
      let lo = Infinity;
      let hi = -Infinity;
      for (let d = -w; d <= w; d++) {
        const e = m.get(c + d);
        if (e) {
          lo = Math.min(lo, e[0]);
          hi = Math.max(hi, e[1]);
        }
      }
      return [lo, hi];
    };
    for (const [c, [lo, hi]] of want) {
      const [glo, ghi] = got.columns.get(c)!;
      const [wlo, whi] = near(want, c, reach);
      expect(glo).toBeGreaterThanOrEqual(wlo - 1e-6);
      expect(ghi).toBeLessThanOrEqual(whi + 1e-6);
      const [nlo, nhi] = near(got.columns, c, reach);
      expect(nlo).toBeLessThanOrEqual(lo + 1e-6);
      expect(nhi).toBeGreaterThanOrEqual(hi - 1e-6);
    }
  });
});

describe('painting', () => {
  it('paints a frame on a context that records nothing without throwing, in every mode', () => {
    const calls: string[] = [];
    const ctx = new Proxy(
      {},
      {
        get(_t, prop) {
          if (prop === 'measureText') return () => ({ width: 10 });
          if (prop === 'createLinearGradient') return () => ({ addColorStop() {} });
          if (prop === 'getTransform') return () => ({ a: 2 });
          return (..._args: unknown[]) => {
            calls.push(String(prop));
          };
        },
        set() {
          return true;
        },
      },
    ) as CanvasRenderingContext2D;
    const candles: Candle[] = Array.from({ length: 30 }, (_, i) => ({ t: i * 86_400_000, o: 10, h: 12, l: 9, c: 11 + (i % 3) - 1, v: 100 }));
    for (const mode of ['candle', 'hollow', 'bar', 'heikin', 'line', 'area'] as const) {
      const p = prepareChart({ candles, mode, interval: '1d', outputs: [] });
      paintChart(ctx, p, frameLayout(p, { start: 0, end: 34 }, { width: 800, height: 460 }), {
        dpr: 2,
        pointer: { x: 100, y: 100 },
        levels: [{ price: 11, label: 'Alarm' }],
      });
    }
    expect(calls).toContain('fillText');
  });
});
