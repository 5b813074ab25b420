import { describe, expect, it } from 'vitest';
import { bookFigures, depthPaths } from './order-book';

const bids = [
  { price: 99, volume: 2 },
  { price: 98, volume: 3 },
];
const asks = [
  { price: 101, volume: 1 },
  { price: 102, volume: 4 },
];

describe('bookFigures', () => {
  it('derives mid, spread in basis points, buying interest and the cumulative volumes', () => {
    const f = bookFigures(bids, asks, 2);
    expect(f).toMatchObject({ bidVolume: 5, askVolume: 5, mid: 100, spreadBp: 200, buyShare: 0.5, maxCum: 5, maxVolume: 4 });
    expect(f.cumBids).toEqual([2, 5]);
    expect(f.cumAsks).toEqual([1, 5]);
  });

  it.each([
    ['no asks', bids, []],
    ['no bids', [], asks],
    ['a missing side', bids, undefined],
  ])('has no mid and no basis points with %s', (_name, b, a) => {
    const f = bookFigures(b, a, 2);
    expect(f.mid).toBeUndefined();
    expect(f.spreadBp).toBeUndefined();
    expect(Number.isNaN(f.buyShare)).toBe(false);
  });

  it('treats an empty book as no interest rather than NaN', () => {
    expect(bookFigures([], [], null)).toMatchObject({ bidVolume: 0, askVolume: 0, buyShare: undefined, maxCum: 0, maxVolume: 0 });
  });

  it('has no basis points without a spread', () => {
    expect(bookFigures(bids, asks, null).spreadBp).toBeUndefined();
  });
});

describe('depthPaths', () => {
  it('spans the area from the lowest bid to the highest ask, closed down to the base line', () => {
    const p = depthPaths(bids, asks);
    expect(p.low).toBe(98);
    expect(p.high).toBe(102);
    expect(p.bids).toBe('M220.0,180 L220.0,112.0 L0.0,10.0 L0.0,180 Z');
    expect(p.asks).toBe('M660.0,180 L660.0,146.0 L880.0,10.0 L880.0,180 Z');
  });

  it('draws one side alone and nothing for an empty book', () => {
    expect(depthPaths(bids, []).asks).toBe('');
    expect(depthPaths(bids, []).bids).not.toContain('NaN');
    expect(depthPaths([], [])).toEqual({ bids: '', asks: '' });
  });
});
