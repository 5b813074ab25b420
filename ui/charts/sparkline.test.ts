import { describe, expect, it } from 'vitest';
import { sparklineColour, sparklinePoints } from './sparkline';

describe('sparkline', () => {
  it.each([
    [[], null],
    [[5], null],
    [[1, 3, 2], '0.0,26.0 48.0,2.0 96.0,14.0'],
    [[2, 2], '0.0,26.0 96.0,26.0'], // flat: span counts as 1
  ])('points of %j', (values, want) => {
    expect(sparklinePoints(values, 96, 28)).toBe(want);
  });

  it.each([
    [[1, 2], '#c9b48f'],
    [[2, 2], '#c9b48f'],
    [[2, 1], '#c4877a'],
  ])('colour of %j', (values, want) => {
    expect(sparklineColour(values)).toBe(want);
  });
});
