import { describe, expect, it } from 'vitest';
import type { ScreenerRow } from '../../charts/market-data';
import { homeExchange, networkLayout, selectPeers, shortName } from './peers';

const row = (symbol: string, industry = 'Food', marketCap = 1e9): ScreenerRow => ({ symbol, name: symbol, industry, marketCap });

describe('selectPeers', () => {
  it('tags sector peers by industry and never lists the share itself', () => {
    const peers = selectPeers('NESN.SW', 'Food', [row('nesn.sw'), row('ULVR.LSE'), row('KO.US', 'Drinks')], [row('NESN.SW'), row('KO.US'), row('ROG.SW')]);
    expect(peers.map((p) => [p.row.symbol, p.tie])).toEqual([
      ['ULVR.LSE', 'industry'],
      ['KO.US', 'sector'],
      ['ROG.SW', 'market'],
    ]);
  });

  it('keeps 10 sector peers and fills up to 12 from the home market', () => {
    const sector = Array.from({ length: 14 }, (_, i) => row(`S${i}.US`));
    const market = Array.from({ length: 5 }, (_, i) => row(`M${i}.SW`));
    const peers = selectPeers('X.SW', 'Food', sector, market);
    expect(peers.filter((p) => p.tie !== 'market')).toHaveLength(10);
    expect(peers.filter((p) => p.tie === 'market').map((p) => p.row.symbol)).toEqual(['M0.SW', 'M1.SW']);
  });

  it('tags every sector peer "sector" when the profile names no industry', () => {
    expect(selectPeers('X.SW', null, [row('A.SW', '')], []).map((p) => p.tie)).toEqual(['sector']);
  });
});

describe('networkLayout', () => {
  it('puts the first peer straight above the centre and sizes circles by market cap', () => {
    const layout = networkLayout(
      [
        { row: row('A', 'x', 4e9), tie: 'industry' },
        { row: row('B', 'x', 1e9), tie: 'market' },
      ],
      [{ name: 'Fund' }],
    );
    const [a, b] = layout.peers;
    expect(a.x).toBeCloseTo(440, 9);
    expect(a.y).toBeCloseTo(260 - 150 * 0.95, 9);
    expect(a.r).toBe(14);
    expect(b.y).toBeCloseTo(260 + 215 * 0.95, 9);
    expect(b.r).toBe(9);
    // one holder sits half a turn on, below the centre
    expect(layout.holders[0].y).toBeCloseTo(330, 9);
  });

  it('gives peers without a market cap the smallest circle', () => {
    expect(networkLayout([{ row: { symbol: 'A', name: 'A', marketCap: null }, tie: 'sector' }], []).peers[0].r).toBe(4);
  });
});

describe('names and markets', () => {
  it.each([
    ['NESN.SW', 'SW'],
    ['BRK.B.US', 'US'],
    ['NOSUFFIX', ''],
  ])('%s trades on %s', (symbol, exchange) => {
    expect(homeExchange(symbol)).toBe(exchange);
  });

  it('cuts names longer than 22 characters', () => {
    expect(shortName('A'.repeat(22))).toBe('A'.repeat(22));
    expect(shortName('A'.repeat(23))).toBe(`${'A'.repeat(21)}…`);
  });
});
