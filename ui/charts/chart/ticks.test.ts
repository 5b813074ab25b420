import { describe, expect, it } from 'vitest';
import { niceTicks } from './ticks';

describe('niceTicks', () => {
  it.each([
    [0, 10, 6, [0, 2, 4, 6, 8, 10]],
    [95, 105, 6, [96, 98, 100, 102, 104]],
    [12345, 12890, 6, [12400, 12500, 12600, 12700, 12800]],
    [0.3, 1.2, 6, [0.4, 0.6, 0.8, 1, 1.2]],
    [-5, 5, 4, [-5, -2.5, 0, 2.5, 5]],
    [0.0012, 0.0019, 6, [0.0012, 0.0014, 0.0016, 0.0018]],
    // No range: the step comes from the value itself, or from 1 at zero.
    [1, 1, 6, [1]],
    [0, 0, 6, [0]],
    [-0.25, 0.25, 5, [-0.2, -0.1, 0, 0.1, 0.2]],
  ])('niceTicks(%s, %s, %s)', (lo, hi, n, expected) => {
    expect(niceTicks(lo, hi, n)).toEqual(expected);
  });

  it('prints decimal steps without binary noise', () => {
    for (const t of niceTicks(0.1, 0.7, 6)) expect(String(t)).toMatch(/^0\.\d$/);
  });
});
