// Competitors and home-market titles of a share, and where the network picture places them.
import type { ScreenerRow } from '../../charts/market-data';
import type { Holder } from './research-types';

export type PeerTie = 'industry' | 'sector' | 'market';

export interface Peer {
  readonly row: ScreenerRow;
  readonly tie: PeerTie;
}

const sameSymbol = (a: string, b: string) => a.toUpperCase() === b.toUpperCase();

/**
 * Up to 10 sector peers (tagged by whether they share the industry), then home-market titles
 * that are neither the share itself nor already listed, up to 12 in all.
 */
export function selectPeers(
  symbol: string,
  industry: string | null | undefined,
  sectorRows: readonly ScreenerRow[],
  marketRows: readonly ScreenerRow[],
): readonly Peer[] {
  const peers: Peer[] = [];
  for (const row of sectorRows) {
    if (peers.length >= 10) break;
    if (sameSymbol(row.symbol, symbol) || peers.some((p) => sameSymbol(p.row.symbol, row.symbol))) continue;
    peers.push({ row, tie: industry && row.industry === industry ? 'industry' : 'sector' });
  }
  const room = 12 - peers.length;
  let added = 0;
  for (const row of marketRows) {
    if (added >= room) break;
    if (sameSymbol(row.symbol, symbol) || peers.some((p) => sameSymbol(p.row.symbol, row.symbol))) continue;
    peers.push({ row, tie: 'market' });
    added++;
  }
  return peers;
}

/** The exchange suffix a symbol's home market is screened by: the part after its last point. */
export function homeExchange(symbol: string): string {
  const at = symbol.lastIndexOf('.');
  return at < 0 ? '' : symbol.slice(at + 1);
}

export const NETWORK_WIDTH = 880;
export const NETWORK_HEIGHT = 520;
const CX = NETWORK_WIDTH / 2;
const CY = NETWORK_HEIGHT / 2;
const ORBIT: Readonly<Record<PeerTie, number>> = { industry: 150, sector: 185, market: 215 };

export interface PeerNode {
  readonly peer: Peer;
  readonly x: number;
  readonly y: number;
  readonly r: number;
}

export interface HolderNode {
  readonly holder: Holder;
  readonly x: number;
  readonly y: number;
}

/** Peers on ellipses by tie (closest for the same industry), sized by market cap; holders on an inner ring. */
export function networkLayout(peers: readonly Peer[], holders: readonly Holder[]): { peers: PeerNode[]; holders: HolderNode[] } {
  const caps = peers.map((p) => (typeof p.row.marketCap === 'number' && Number.isFinite(p.row.marketCap) && p.row.marketCap > 0 ? p.row.marketCap : 0));
  const largest = Math.max(1, ...caps);
  const n = peers.length;
  const m = holders.length;
  return {
    peers: peers.map((peer, i) => {
      const a = (i / n) * 2 * Math.PI - Math.PI / 2;
      const R = ORBIT[peer.tie];
      return { peer, x: CX + Math.cos(a) * R * 1.45, y: CY + Math.sin(a) * R * 0.95, r: 4 + Math.sqrt(caps[i] / largest) * 10 };
    }),
    holders: holders.map((holder, j) => {
      const a = (j / m) * 2 * Math.PI + Math.PI / m - Math.PI / 2;
      return { holder, x: CX + Math.cos(a) * 92, y: CY + Math.sin(a) * 70 };
    }),
  };
}

/** A name cut to 21 characters and "…" when it is longer than 22. */
export function shortName(name: string): string {
  return name.length > 22 ? `${name.slice(0, 21)}…` : name;
}
