import { describe, expect, it } from 'vitest';
import type { Candle } from '../market-types';
import { frameLayout, prepareChart } from './model';
import type { IndicatorOutput, Pane } from './types';

const D = 86_400_000;
const size = { width: 874, height: 464 }; // plot 800 wide, price area 440 high
const candle = (i: number, o: number, h: number, l: number, c: number, v = 0): Candle => ({ t: i * D, o, h, l, c, v });
const output = (partial: Partial<IndicatorOutput>): IndicatorOutput => ({
  label: 'X',
  color: '#fff',
  overlays: [],
  bands: [],
  panes: [],
  markers: [],
  ...partial,
});

describe('value scale', () => {
  it('pads a single flat candle by 2 % of its value', () => {
    const p = prepareChart({ candles: [candle(0, 100, 100, 100, 100)], outputs: [] });
    const f = frameLayout(p, { start: 0, end: 5 }, size);
    expect(p.spacing).toBe(D);
    expect(f.lo).toBeCloseTo(98, 9);
    expect(f.hi).toBeCloseTo(102, 9);
  });

  it('pads the range by 8 % and maps it between 30 px from the top and 10 px above the bottom', () => {
    const p = prepareChart({ candles: [candle(0, 95, 110, 90, 100)], outputs: [] });
    const f = frameLayout(p, { start: 0, end: 5 }, size);
    expect([f.lo, f.hi]).toEqual([88.4, 111.6]);
    expect(f.y(111.6)).toBeCloseTo(30, 9);
    expect(f.y(88.4)).toBeCloseTo(430, 9);
    expect(f.valueAt(f.y(97.3))).toBeCloseTo(97.3, 9);
  });

  const candles = [candle(0, 10, 12, 9, 11), candle(1, 11, 13, 10, 12), candle(2, 12, 30, 5, 20)];
  it.each([
    ['candle', 5, 30],
    ['heikin', 5, 30],
    ['line', 11, 20],
    ['area', 11, 20],
  ] as const)('in mode %s spans %s..%s before padding', (mode, min, max) => {
    const f = frameLayout(prepareChart({ candles, mode, outputs: [] }), { start: 0, end: 3 }, size);
    const pad = (max - min) * 0.08;
    expect(f.lo).toBeCloseTo(min - pad, 9);
    expect(f.hi).toBeCloseTo(max + pad, 9);
  });

  it('takes overlays into the range outside percent mode, not in it', () => {
    const overlay = output({ overlays: [{ s: [null, 50, null], color: '#fff' }] });
    const plain = frameLayout(prepareChart({ candles, mode: 'line', outputs: [overlay] }), { start: 0, end: 3 }, size);
    expect(plain.hi).toBeCloseTo(50 + 39 * 0.08, 9);
    const cmp = prepareChart({
      candles,
      mode: 'line',
      outputs: [overlay],
      compare: [{ symbol: 'B', candles: [candle(1, 1, 1, 1, 40), candle(2, 1, 1, 1, 60)], color: '#8fa3bf' }],
    });
    const f = frameLayout(cmp, { start: 0, end: 3 }, size, { log: true });
    // Percent from the first visible close 11 (20/11 − 1) and from the first comparison value 40 (60/40 − 1).
    expect(f.log).toBe(false);
    expect(f.base).toBe(11);
    expect(f.cBase).toEqual([40]);
    const max = 20 / 11 - 1;
    expect(f.hi).toBeCloseTo(max + max * 0.08, 9);
    expect(f.lo).toBeCloseTo(-max * 0.08, 9);
  });

  it('falls back to 0.9 and 1.1 times the last close when no bar is visible', () => {
    const f = frameLayout(prepareChart({ candles, outputs: [] }), { start: 10, end: 20 }, size);
    expect(f.i1).toBeLessThan(f.i0);
    expect(f.lo).toBeCloseTo(18 - 4 * 0.08, 9);
    expect(f.hi).toBeCloseTo(22 + 4 * 0.08, 9);
  });

  it('works on logarithms in log mode', () => {
    const f = frameLayout(prepareChart({ candles, outputs: [] }), { start: 0, end: 3 }, size, { log: true });
    const r = Math.log(30) - Math.log(5);
    expect(f.hi).toBeCloseTo(Math.log(30) + 0.08 * r, 9);
    // Equal ratios are equal distances.
    expect(f.y(5) - f.y(10)).toBeCloseTo(f.y(10) - f.y(20), 9);
    expect(f.valueAt(f.y(17))).toBeCloseTo(17, 9);
  });
});

describe('preparation', () => {
  it('places time markers on the nearest bar, before the outputs markers, and turns volume on', () => {
    const candles = [0, 1, 2, 3].map((i) => candle(i, 1, 1, 1, 1));
    const p = prepareChart({
      candles,
      outputs: [output({ markers: [{ i: 0, side: 'sell' }] }), output({ volume: true })],
      markers: [{ t: 2.4 * D, side: 'buy' }],
    });
    expect(p.markers).toEqual([
      { i: 2, side: 'buy' },
      { i: 0, side: 'sell' },
    ]);
    expect(p.volume).toBe(true);
  });
});

describe('pane scale', () => {
  const candles = [0, 1, 2, 3].map((i) => candle(i, 1, 1, 1, 1));
  const pane = (range: Pane['range'], levels: number[] = [], hist?: (number | null)[]): IndicatorOutput =>
    output({ panes: [{ label: 'P', lines: [{ s: [null, -2, 6, 4], color: '#fff' }], range, levels, hist }] });
  it.each([
    ['auto', [], -2 - 0.8, 6 + 0.8],
    ['sym', [], -6, 6],
    [[0, 100], [], 0, 100],
    ['auto', [30, 70], -2 - 7.2, 70 + 7.2],
  ] as const)('range %o with levels %o maps %s..%s', (range, levels, lo, hi) => {
    const p = prepareChart({ candles, outputs: [pane(range, [...levels])] });
    const f = frameLayout(p, { start: 0, end: 4 }, size);
    const sc = f.panes[0];
    expect(sc.top).toBe(440);
    expect(sc.lo).toBeCloseTo(lo, 9);
    expect(sc.hi).toBeCloseTo(hi, 9);
    expect(sc.y(hi)).toBeCloseTo(440 + 18, 9);
    expect(sc.y(lo)).toBeCloseTo(440 + 96, 9);
    expect(f.canvasHeight).toBe(464 + 104);
    expect(f.timeAxisTop).toBe(464 + 104 - 24);
  });

  it('uses −1..1 when the pane has no values', () => {
    const p = prepareChart({
      candles,
      outputs: [output({ panes: [{ label: 'P', lines: [{ s: [], color: '#fff' }], range: 'auto', levels: [] }] })],
    });
    const sc = frameLayout(p, { start: 0, end: 4 }, size).panes[0];
    expect([sc.lo, sc.hi]).toEqual([-1.2, 1.2]);
  });
});
