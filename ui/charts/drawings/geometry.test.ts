import { describe, expect, it } from 'vitest';
import type { Drawing } from '../../core/types';
import type { DrawingFrame } from '../chart/drawing-layer';
import { handleAt, movedDrawing, snapPrice } from '../chart/drawing-edit';
import { drawingGeometry, hitDrawing } from './geometry';
import { createPlanner, plannedOutcome } from './planner';

// A frame with one bar per second, 10 px per bar from bar 0, and one price unit per pixel.
const highs = [105, 106, 108, 104, 103, 110, 112];
const lows = [95, 97, 99, 96, 94, 100, 101];
const frame: DrawingFrame = {
  W: 500,
  B: 300,
  lo: 0,
  hi: 240,
  bw: 10,
  bg: '#0b0b0c',
  x: (t) => (t / 1000 + 0.5) * 10,
  y: (p) => 270 - p,
  priceAt: (y) => 270 - y,
  timeToIndex: (t) => t / 1000,
  indexToTime: (i) => i * 1000,
  high: highs,
  low: lows,
  intraday: false,
};
// Pixel (x, y) of bar i at price p: x = 10 i + 5, y = 270 − p.
const at = (i: number, p: number) => ({ t: i * 1000, p });
const drawing = (kind: string, ...points: { t: number; p: number }[]): Drawing => ({ id: kind, kind, points });

describe('hit testing', () => {
  it.each([
    ['trend', [at(0, 100), at(10, 200)], [55, 120], [55, 135]],
    ['trend: beyond its end', [at(0, 100), at(10, 200)], [104, 70], [130, 40]],
    ['ray: only its segment between the points', [at(0, 100), at(10, 200)], [5, 174], [200, 0]],
    ['hline: across the whole plot', [at(3, 100)], [480, 173], [480, 160]],
    ['hray: from the point to the right', [at(10, 100)], [300, 175], [50, 170]],
    ['vline: over the full height', [at(10, 100)], [109, 290], [112, 290]],
    ['text: the diagonals of a 20 px square', [at(10, 100)], [114, 179], [105, 180]],
    ['arrowup', [at(10, 100)], [100, 165], [115, 170]],
    ['rect: the sides, not the inside', [at(10, 100), at(20, 150)], [150, 121], [150, 145]],
    ['measure', [at(10, 100), at(20, 150)], [205, 150], [150, 145]],
    ['fib: the level lines of its points reach the right edge', [at(10, 100), at(20, 150)], [480, 168], [480, 145]],
    ['fibext: from each of its three points', [at(10, 100), at(20, 150), at(25, 120)], [490, 152], [490, 140]],
    ['channel: first two segments', [at(10, 100), at(20, 150), at(30, 120)], [250, 132], [100, 40]],
    ['long: entry, target, stop and the two sides', [at(10, 100), at(35, 130), at(35, 85)], [355, 160], [200, 40]],
  ] as const)('%s', (_name, points, hit, miss) => {
    const d = drawing(_name.split(':')[0], ...points);
    expect(hitDrawing([d], frame, hit[0], hit[1])?.id).toBe(d.id);
    expect(hitDrawing([d], frame, miss[0], miss[1])).toBeNull();
  });

  it('hits the drawing created later first, and measures a zero-length segment to its start', () => {
    const a = { ...drawing('hline', at(0, 100)), id: 'first' };
    const b = { ...drawing('hline', at(0, 102)), id: 'second' };
    expect(hitDrawing([a, b], frame, 250, 169)?.id).toBe('second');
    expect(hitDrawing([b, a], frame, 250, 169)?.id).toBe('first');
    const dot = drawing('trend', at(10, 100), at(10, 100));
    expect(hitDrawing([dot], frame, 105 + 3, 170 + 4)?.id).toBe('trend');
    expect(hitDrawing([dot], frame, 105 + 5, 170 + 5)).toBeNull();
  });

  it('gives the points as handles, grabbed within 8 px', () => {
    const { handles } = drawingGeometry(drawing('trend', at(0, 100), at(10, 200)), frame);
    expect(handles).toEqual([{ x: 5, y: 170 }, { x: 105, y: 70 }]);
    expect(handleAt(handles, 110, 75)).toBe(1);
    expect(handleAt(handles, 111, 77)).toBe(-1);
  });
});

describe('snapping and moving', () => {
  // Bar prices open 100, high 108, low 96, close 104 at y 170, 162, 174, 166.
  const bar = [100, 108, 96, 104];
  it.each([
    ['without magnet the mouse price', null, 140, 130],
    ['the nearest price of the bar', bar, 160.5, 108],
    ['between two, the nearer', bar, 167.5, 104],
    ['17.9 px away still snaps', bar, 191.9, 96],
    ['18 px away keeps the mouse price', bar, 192, 78],
    ['above the bar beyond reach', bar, 143, 127],
  ] as const)('%s', (_name, prices, mouseY, expected) => {
    expect(snapPrice(270 - mouseY, mouseY, prices, frame.y)).toBeCloseTo(expected, 9);
  });

  it('moves every point by whole bars and by the price difference', () => {
    const d = drawing('trend', { t: 2400, p: 100 }, { t: 7000, p: 120 });
    const moved = movedDrawing(d, 3, -5, frame.timeToIndex, frame.indexToTime);
    expect(moved.points).toEqual([{ t: 5000, p: 95 }, { t: 10_000, p: 115 }]);
    expect(moved.id).toBe(d.id);
  });
});

describe('position planners', () => {
  it('places target and stop 25 bars after the entry at 10 % and 5 % of the visible range', () => {
    // The visible range from y 30 to y 290: prices 240 down to −20, a span of 260.
    expect(createPlanner('long', at(6, 100), frame).points).toEqual([at(6, 100), at(31, 126), at(31, 87)]);
    expect(createPlanner('short', at(6, 100), frame).points).toEqual([at(6, 100), at(31, 74), at(31, 113)]);
  });

  it.each([
    ['long reaching its target', 'long', [at(1, 100), at(26, 107.5), at(26, 90)], { reached: 'target', change: 0.075 }],
    ['long stopped', 'long', [at(2, 100), at(27, 115), at(27, 95)], { reached: 'stop', change: -0.05 }],
    ['one bar reaching both: the stop counts', 'long', [at(4, 100), at(29, 109), at(29, 100)], { reached: 'stop', change: 0 }],
    ['short reaching its target', 'short', [at(1, 100), at(26, 96), at(26, 120)], { reached: 'target', change: 100 / 96 - 1 }],
    ['on the last bar: no outcome yet', 'long', [at(6, 100), at(31, 126), at(31, 87)], null],
    ['between bars the walk starts at the next one', 'long', [{ t: 3500, p: 100 }, at(30, 109), at(30, 80)], { reached: 'target', change: 0.09 }],
  ] as const)('%s', (_name, kind, points, expected) => {
    const outcome = plannedOutcome(drawing(kind, ...points), frame);
    if (expected === null) expect(outcome).toBeNull();
    else {
      expect(outcome?.reached).toBe(expected.reached);
      expect(outcome?.change).toBeCloseTo(expected.change, 12);
    }
  });
});
