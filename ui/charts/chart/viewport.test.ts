import { describe, expect, it } from 'vitest';
import { barWindow, initialView, panView, viewSpan, xToIndex, zoomView } from './viewport';

describe('initial view', () => {
  it.each([
    [1000, 600, 1004],
    [400, 0, 404],
    [50, 0, 54],
    [1, 0, 5],
  ])('%s bars show %s..%s', (count, start, end) => {
    expect(initialView(count)).toEqual({ start, end });
  });

  it('draws the bars the view touches', () => {
    expect(barWindow({ start: 10.5, end: 20.25 }, 975, 100)).toEqual({ bw: 100, i0: 10, i1: 20 });
    expect(barWindow({ start: -5, end: 200 }, 820, 100)).toMatchObject({ i0: 0, i1: 99 });
  });
});

describe('zoom', () => {
  const W = 1000;
  it.each([
    // Zooming in stops at 10 bars, zooming out at 1.3 times the bar count.
    [{ start: 0, end: 10.5 }, 0.89, 1000, 10],
    [{ start: 0, end: 100 }, 0.89, 1000, 89],
    [{ start: 0, end: 1250 }, 1.12, 1000, 1300],
    [{ start: 0, end: 1300 }, 1.12, 1000, 1300],
    [{ start: 0, end: 6 }, 1.12, 5, 10],
  ])('from %o by %s with %s bars gives span %s', (view, factor, count, span) => {
    expect(viewSpan(zoomView(view, factor, 500, W, count))).toBeCloseTo(span, 9);
  });

  it('keeps the bar under the mouse in place', () => {
    const from = { start: 200, end: 600 };
    for (const x of [0, 137, 500, 999]) {
      const before = xToIndex(x, from.start, W / viewSpan(from));
      const to = zoomView(from, 0.89, x, W, 1000);
      expect(xToIndex(x, to.start, W / viewSpan(to))).toBeCloseTo(before, 9);
    }
  });
});

describe('pan', () => {
  const count = 1000;
  const view = { start: 600, end: 1000 };
  const bw = 2;
  it.each([
    // dx in pixels: dragging right shows earlier bars.
    [100, 550],
    [-100, 650],
    // Far left: the first bar stops in the middle of the view.
    [5000, -200],
    // Far right: the last bar stops a fifth of the view in from the left.
    [-5000, 920],
  ])('a drag of %s px starts the view at %s', (dx, start) => {
    const v = panView(view, dx, bw, count);
    expect(v.start).toBeCloseTo(start, 9);
    expect(v.end - v.start).toBeCloseTo(400, 9);
  });
});
