import { describe, expect, it } from 'vitest';
import type { Candle } from '../market-types';
import { paintChart, strokeSeries } from './draw';
import { frameLayout, prepareChart, type Frame } from './model';

class RecordingPath {
  static rects: [number, number, number, number][] = [];
  rect(x: number, y: number, w: number, h: number) {
    RecordingPath.rects.push([x, y, w, h]);
  }
  moveTo() {}
  lineTo() {}
  closePath() {}
}
(globalThis as { Path2D?: unknown }).Path2D = RecordingPath;

function wave(n: number): Float64Array {
  const s = new Float64Array(n);
  let v = 100;
  let seed = 7;
  for (let i = 0; i < n; i++) {
    seed = (seed * 16807) % 2147483647;
    v += (seed / 2147483647 - 0.5) * 4;
    s[i] = i % 977 === 500 ? NaN : v;
  }
  return s;
}

describe('lines below one pixel per bar', () => {
  const n = 50_000;
  const s = wave(n);
  const candles: Candle[] = Array.from(s, (v, i) => ({ t: i * 86_400_000, o: 100, h: 100, l: 100, c: Number.isNaN(v) ? 100 : v }));
  const p = prepareChart({ candles, mode: 'line', outputs: [] });
  const f: Frame = frameLayout(p, { start: -100, end: n * 1.3 - 100 }, { width: 874, height: 464 });

  it('covers in each pixel column exactly the heights the line through every bar passes', () => {
    expect(f.bw).toBeLessThan(1);
    // What the full polyline covers per column: every point, and each segment from the previous
    // point (which lies within a pixel horizontally).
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
    RecordingPath.rects = [];
    const ctx = { lineWidth: 1, strokeStyle: '#fff', fillStyle: '', fill() {} } as unknown as CanvasRenderingContext2D;
    strokeSeries(ctx, f, s, f.i0, f.i1, f.y);
    const got = new Map<number, [number, number]>();
    for (const [x, y, , h] of RecordingPath.rects) {
      const c = Math.floor(x + 0.5);
      const e = got.get(c);
      const lo = y + 0.5;
      const hi = y + h - 0.5;
      got.set(c, e ? [Math.min(e[0], lo), Math.max(e[1], hi)] : [lo, hi]);
    }
    expect(got.size).toBe(want.size);
    expect(RecordingPath.rects.length).toBeLessThan(800 + 100);
    for (const [c, [lo, hi]] of want) {
      expect(got.get(c)?.[0]).toBeCloseTo(lo, 6);
      expect(got.get(c)?.[1]).toBeCloseTo(hi, 6);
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
