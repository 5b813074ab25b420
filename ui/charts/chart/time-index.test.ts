import { describe, expect, it } from 'vitest';
import { barSpacing, DAY_MS, indexToTime, timeToIndex } from './time-index';

describe('time and bar index', () => {
  // Spacing of the last two intervals: (30 − 0) / 2 = 15 ms.
  const times = [0, 10, 30];
  const sp = barSpacing(times);

  it('averages the spacing of the last bars, a day for fewer than two', () => {
    expect(sp).toBe(15);
    expect(barSpacing([5])).toBe(DAY_MS);
    expect(barSpacing([])).toBe(DAY_MS);
    const hourly = Array.from({ length: 50 }, (_, i) => i * 3_600_000 + (i < 25 ? 0 : 7_200_000));
    expect(barSpacing(hourly)).toBe(3_600_000);
    expect(barSpacing([7, 7, 7])).toBeGreaterThan(0);
  });

  it.each([
    [45, 3],
    [30, 2],
    [60, 4],
    [0, 0],
    [-30, -2],
    [10, 1],
    [20, 1.5],
    [5, 0.5],
  ])('time %s lies at index %s', (t, index) => {
    expect(timeToIndex(times, sp, t)).toBeCloseTo(index, 12);
  });

  it.each([
    [-2, -30],
    [0, 0],
    [1.4, 10],
    [1.6, 30],
    [2, 30],
    [3.5, 52.5],
  ])('index %s is time %s', (index, t) => {
    expect(indexToTime(times, sp, index)).toBe(t);
  });

  it('round-trips beyond both ends of the data', () => {
    for (const i of [-500, -1, 2, 7, 1000]) expect(timeToIndex(times, sp, indexToTime(times, sp, i))).toBeCloseTo(i, 9);
  });

  it('treats a zero gap between bars as one millisecond', () => {
    const dup = [0, 10, 10, 20];
    expect(Number.isFinite(timeToIndex(dup, barSpacing(dup), 10))).toBe(true);
  });

  it('puts every time at 0 without candles', () => {
    expect(timeToIndex([], DAY_MS, 123)).toBe(0);
  });
});
