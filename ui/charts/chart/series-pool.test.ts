import { describe, expect, it, vi } from 'vitest';
import { gaps, releaseOutput, zeros } from './series-pool';
import type { IndicatorOutput, Series } from './types';

const output = (overlays: Series[], bands: [Series, Series][] = [], hist?: Series): IndicatorOutput => ({
  label: 'x',
  color: '#000',
  overlays: overlays.map((s) => ({ s, color: '#000' })),
  bands: bands.map(([upper, lower]) => ({ upper, lower, color: '#000' })),
  panes: hist ? [{ label: 'x', lines: [], range: 'auto', levels: [], hist }] : [],
  markers: [],
});

// Each case uses a length of its own, so memory given back in one case is not taken in another.
describe('series memory', () => {
  it('lends the memory of a series given back to the next one, under a new array with clean values', () => {
    const a = zeros(1000);
    const b = gaps(1000);
    a.fill(7);
    b.fill(7);
    releaseOutput(output([a], [], b));
    const c = zeros(1001);
    const d = gaps(999);
    expect([c.buffer, d.buffer]).toEqual(expect.arrayContaining([a.buffer, b.buffer]));
    expect(c.buffer).not.toBe(d.buffer);
    expect(c).not.toBe(a);
    expect(c.every((v) => v === 0)).toBe(true);
    expect(d.every((v) => Number.isNaN(v))).toBe(true);
  });

  it('takes each series back once, and never one it did not hand out', () => {
    const a = gaps(5000);
    // A band drawn from two of the output's lines gives them back only once.
    releaseOutput(output([a], [[a, a]]));
    releaseOutput(output([a]));
    const foreign = new Float64Array(5000);
    releaseOutput(output([foreign, [1, null, 2]]));
    const first = gaps(5000);
    const second = gaps(5000);
    expect(first.buffer).toBe(a.buffer);
    expect(second.buffer).not.toBe(a.buffer);
    expect(second.buffer).not.toBe(foreign.buffer);
    // The earlier array, given back already, can no longer return the memory now in use.
    releaseOutput(output([a]));
    expect(gaps(5000).buffer).not.toBe(first.buffer);
  });

  it('lets go of memory nobody took or gave back for half a minute', () => {
    vi.useFakeTimers();
    try {
      const a = gaps(9000);
      const b = gaps(9000);
      releaseOutput(output([a]));
      vi.advanceTimersByTime(20_000);
      // Giving back more memory keeps all of it for another half minute.
      releaseOutput(output([b]));
      vi.advanceTimersByTime(20_000);
      expect(gaps(9000).buffer).toBe(b.buffer);
      vi.advanceTimersByTime(30_000);
      expect(gaps(9000).buffer).not.toBe(a.buffer);
    } finally {
      vi.useRealTimers();
    }
  });
});
