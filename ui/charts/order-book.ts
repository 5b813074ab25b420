// Figures and the depth picture of an order book. Either side may be empty; nothing here ever
// divides by an empty side's zero.
import type { BookLevel } from './market-data';

export interface BookFigures {
  readonly bidVolume: number;
  readonly askVolume: number;
  readonly mid: number | undefined;
  /** Spread / mid × 10 000; undefined when either is unknown. */
  readonly spreadBp: number | undefined;
  /** Bid volume / (bid + ask volume); undefined for an empty book. */
  readonly buyShare: number | undefined;
  /** Cumulative volumes along the bids and along the asks, best price first. */
  readonly cumBids: readonly number[];
  readonly cumAsks: readonly number[];
  readonly maxCum: number;
  readonly maxVolume: number;
}

const sane = (levels: readonly BookLevel[] | null | undefined): readonly BookLevel[] =>
  (Array.isArray(levels) ? levels : []).filter((l) => Number.isFinite(l?.price) && Number.isFinite(l?.volume));

function cumulative(levels: readonly BookLevel[]): number[] {
  let sum = 0;
  return levels.map((l) => (sum += l.volume));
}

export function bookFigures(bidsIn: readonly BookLevel[] | null | undefined, asksIn: readonly BookLevel[] | null | undefined, spread: number | null | undefined): BookFigures {
  const bids = sane(bidsIn);
  const asks = sane(asksIn);
  const cumBids = cumulative(bids);
  const cumAsks = cumulative(asks);
  const bidVolume = cumBids.at(-1) ?? 0;
  const askVolume = cumAsks.at(-1) ?? 0;
  const mid = bids.length > 0 && asks.length > 0 ? (bids[0].price + asks[0].price) / 2 : undefined;
  const s = typeof spread === 'number' && Number.isFinite(spread) ? spread : undefined;
  const total = bidVolume + askVolume;
  return {
    bidVolume,
    askVolume,
    mid,
    spreadBp: mid !== undefined && mid !== 0 && s !== undefined ? (s / mid) * 10_000 : undefined,
    buyShare: total > 0 ? bidVolume / total : undefined,
    cumBids,
    cumAsks,
    maxCum: Math.max(0, ...cumBids, ...cumAsks),
    maxVolume: Math.max(0, ...bids.map((l) => l.volume), ...asks.map((l) => l.volume)),
  };
}

export const DEPTH_WIDTH = 880;
export const DEPTH_HEIGHT = 180;

/**
 * The closed outlines of the bid and ask depth curves in the 880 × 180 drawing area, from the
 * lowest bid to the highest ask; empty texts for an empty side.
 */
export function depthPaths(bidsIn: readonly BookLevel[] | null | undefined, asksIn: readonly BookLevel[] | null | undefined): { bids: string; asks: string; low?: number; high?: number } {
  const bids = sane(bidsIn);
  const asks = sane(asksIn);
  const f = bookFigures(bids, asks, undefined);
  if (bids.length === 0 && asks.length === 0) return { bids: '', asks: '' };
  const low = bids.length > 0 ? bids[bids.length - 1].price : asks[0].price;
  const high = asks.length > 0 ? asks[asks.length - 1].price : bids[0].price;
  const span = high - low === 0 ? 1 : high - low;
  const maxCum = f.maxCum > 0 ? f.maxCum : 1;
  const x = (price: number) => ((price - low) / span) * DEPTH_WIDTH;
  const y = (cum: number) => DEPTH_HEIGHT - (cum / maxCum) * 170;
  const outline = (levels: readonly BookLevel[], cum: readonly number[]) => {
    if (levels.length === 0) return '';
    const pts = levels.map((l, i) => `${x(l.price).toFixed(1)},${y(cum[i]).toFixed(1)}`);
    return `M${x(levels[0].price).toFixed(1)},${DEPTH_HEIGHT} L${pts.join(' L')} L${x(levels[levels.length - 1].price).toFixed(1)},${DEPTH_HEIGHT} Z`;
  };
  return { bids: outline(bids, f.cumBids), asks: outline(asks, f.cumAsks), low, high };
}
