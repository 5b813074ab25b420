import { describe, expect, it } from 'vitest';
import type { ScreenerRow } from '../charts/market-data';
import { biggestMovers, sectorHeatmap, tileOpacity } from './sector-heatmap';

const stock = (symbol: string, sector: string | null, change1d: number | null, marketCap?: number): ScreenerRow => ({
  symbol, name: symbol, type: 'Common Stock', sector, change1d, marketCap,
});

describe('sector heat map', () => {
  const tiles = sectorHeatmap([
    stock('BIG', 'Technology', 1, 300),
    stock('SMALL', 'Technology', -2, 100),
    stock('U1', 'Utilities', 1),
    stock('U2', 'Utilities', -3),
    stock('NOSECTOR', null, 5, 1000),
    stock('NOCHANGE', 'Energy', null, 1000),
    { symbol: 'ETF', name: 'ETF', type: 'ETF', sector: 'Energy', change1d: 4, marketCap: 5000 },
  ]);

  it('weights by market cap, sorts by weight and names the largest stock', () => {
    expect(tiles.map((t) => t.sector)).toEqual(['Technology', 'Utilities']);
    expect(tiles[0]).toMatchObject({ weight: 400, count: 2, rising: 1, largest: 'BIG' });
    expect(tiles[0].change).toBeCloseTo((300 - 200) / 400);
  });

  it('weighs stocks without a market cap as 1 (a plain average)', () => {
    expect(tiles[1]).toMatchObject({ weight: 2, count: 2, rising: 1 });
    expect(tiles[1].change).toBeCloseTo(-1);
  });

  it.each([
    [0, 0.04],
    [-1.5, 0.2],
    [3, 0.36],
    [9, 0.36],
  ])('opacity for %s %%', (change, want) => {
    expect(tileOpacity(change)).toBeCloseTo(want);
  });

  it('lists the movers among stocks with a change only', () => {
    const rows = [stock('A', 'X', 3), stock('B', 'X', -1), stock('C', 'X', 0.5), stock('D', 'X', null)];
    const m = biggestMovers(rows, 2);
    expect(m.gainers.map((r) => r.symbol)).toEqual(['A', 'C']);
    expect(m.losers.map((r) => r.symbol)).toEqual(['B', 'C']);
  });
});
