import { describe, expect, it } from 'vitest';
import { colourScale, dragRotation, faceRotation, indicatorValueText, NO_VALUE_FILL, rankIn, seriesPath, sortIndicators } from './world-colours';

describe('world colours', () => {
  it.each([
    [[1, 2, 3], 1, 0],
    [[1, 2, 3], 2, 0.5],
    [[1, 2, 3], 3, 1],
    [[1, 2, 2, 3], 2, 1 / 3],
    [[5], 5, 0.5],
  ])('rank in %j of %s', (sorted, v, want) => {
    expect(rankIn(sorted, v)).toBeCloseTo(want);
  });

  it('colours a diverging indicator with only positive values on the gold side, the smallest at t = 0.15', () => {
    const scale = colourScale([1, 2, 3], true);
    expect(scale(1)).toBe('rgb(52,49,45)'); // each channel 26 + (201 − 26) × 0.15 …
    expect(scale(3)).toBe('rgb(175,157,126)'); // t = 0.85
    expect(scale(null)).toBe(NO_VALUE_FILL);
  });

  it('colours negative values towards red, the most negative strongest', () => {
    const scale = colourScale([-4, -1, 2], true);
    expect(scale(-4)).toBe('rgb(171,119,108)');
    expect(scale(-1)).toBe('rgb(52,42,42)');
  });

  it('colours one-sided indicators from 0.12 to 0.84', () => {
    const scale = colourScale([0, 10], false);
    expect(scale(0)).toBe('rgb(47,44,42)');
    expect(scale(10)).toBe('rgb(173,155,125)');
  });

  it.each([
    [2.345, '%', '2.3 %'],
    [-61.2, '% BIP', '\u221261.2 % BIP'],
    [2.5e12, 'USD', '2.50 Bio. USD'],
    [8.7e6, '', '8.7 Mio.'],
    [null, '%', '\u2013'],
    [Number.NaN, 'USD', '\u2013'],
  ])('value text of %s %s', (v, unit, want) => {
    expect(indicatorValueText(v, unit)).toBe(want);
  });

  it('orders indicators with unknown keys first', () => {
    expect(sortIndicators([{ key: 'debt' }, { key: 'inflation' }, { key: 'new' }]).map((i) => i.key)).toEqual(['new', 'inflation', 'debt']);
  });

  it('stops the drag at the poles and turns at most to 60° to face a country', () => {
    expect(dragRotation([10, 0], 100, -1000)).toEqual([45, 80]);
    expect(dragRotation([10, 0], 0, 1000)).toEqual([10, -80]);
    expect(faceRotation([8, 70])).toEqual([-8, -60]);
  });

  it('draws a series only from two points and a zero line when it crosses zero', () => {
    expect(seriesPath([1])).toBeNull();
    expect(seriesPath([1, 2])?.zeroY).toBeNull();
    const p = seriesPath([-1, 1]);
    expect(p?.points).toBe('0.0,50.0 260.0,4.0');
    expect(p?.zeroY).toBeCloseTo(27);
  });
});
