import { describe, expect, it } from 'vitest';
import { suggestedAlertLevel } from './alert-suggestion';

describe('suggested alert level', () => {
  it.each([
    [100, 105],
    [88.53, 92.96],
    [96102.4, 100900],
    [0.4163, 0.4371],
    [0, undefined],
    [undefined, undefined],
    [Number.NaN, undefined],
  ])('for a price of %s', (price, want) => {
    expect(suggestedAlertLevel(price)).toBe(want);
  });
});
