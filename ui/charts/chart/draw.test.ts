import { describe, expect, it } from 'vitest';
import type { Candle } from '../market-types';
import { paintChart, strokeSeries } from './draw';
import { frameLayout, prepareChart, type Frame } from './model';

/** Records path points and filled rectangles the painter produces. */
function recorder() {
  const points: [number, number][] = [];
  const rects: [number, number, number, number][] = [];
  const ctx = {
    beginPath() {},
    moveTo(x: number, y: number) {
      points.push([x, y]);
    },
    lineTo(x: number, y: number) {
      points.push([x, y]);
    },
    stroke() {},
  };
  return { ctx: ctx as unknown as CanvasRenderingContext2D, points, rects };
}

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

/** Lowest and highest y per pixel column of a list of points. */
function columnExtents(points: [number, number][]): Map<number, [number, number]> {
  const m = new Map<number, [number, number]>();
  for (const [x, y] of points) {
    const c = Math.floor(x);
    const e = m.get(c);
    if (!e) m.set(c, [y, y]);
    else m.set(c, [Math.min(e[0], y), Math.max(e[1], y)]);
  }
  return m;
}

describe('lines below one pixel per bar', () => {
  const n = 50_000;
  const s = wave(n);
  const candles: Candle[] = Array.from(s, (v, i) => ({ t: i * 86_400_000, o: 100, h: 100, l: 100, c: Number.isNaN(v) ? 100 : v }));
  const p = prepareChart({ candles, mode: 'line', outputs: [] });
  const f: Frame = frameLayout(p, { start: -100, end: n * 1.3 - 100 }, { width: 874, height: 464 });

  it('draws a few points per pixel column and the same column extents as every bar', () => {
    expect(f.bw).toBeLessThan(1);
    const reduced = recorder();
    strokeSeries(reduced.ctx, f, s, f.i0, f.i1, f.y);
    const every: [number, number][] = [];
    for (let i = f.i0; i <= f.i1; i++) if (!Number.isNaN(s[i])) every.push([f.x(i), f.y(s[i])]);
    expect(reduced.points.length).toBeLessThanOrEqual(4 * 800 + 200);
    expect(columnExtents(reduced.points)).toEqual(columnExtents(every));
    // The last point is the last bar's.
    expect(reduced.points.at(-1)).toEqual(every.at(-1));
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
    (globalThis as { Path2D?: unknown }).Path2D ??= class {
      rect() {}
      moveTo() {}
      lineTo() {}
      closePath() {}
    };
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
