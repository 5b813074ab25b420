// Today's sectors and movers from the screener's largest stocks.
import type { ScreenerRow } from '../charts/market-data';

export interface SectorTile {
  readonly sector: string;
  readonly weight: number;
  /** Market-cap-weighted daily change in percent. */
  readonly change: number;
  readonly count: number;
  readonly rising: number;
  /** The sector's largest stock by market cap. */
  readonly largest: string;
}

const hasChange = (r: ScreenerRow): r is ScreenerRow & { change1d: number } =>
  typeof r.change1d === 'number' && Number.isFinite(r.change1d);

/** Stocks of the screener result that carry a daily change. */
export function stocksWithChange(rows: readonly ScreenerRow[]): (ScreenerRow & { change1d: number })[] {
  return rows.filter((r) => r.type === 'Common Stock' && hasChange(r)) as (ScreenerRow & { change1d: number })[];
}

const capOf = (r: ScreenerRow) => (typeof r.marketCap === 'number' && Number.isFinite(r.marketCap) ? r.marketCap : null);

/** Per sector the weighted change; a stock without a market cap weighs 1. Heaviest sector first. */
export function sectorHeatmap(rows: readonly ScreenerRow[]): SectorTile[] {
  const groups = new Map<string, { w: number; wc: number; count: number; rising: number; largest: string; largestCap: number }>();
  for (const r of stocksWithChange(rows)) {
    if (!r.sector) continue;
    const w = capOf(r) ?? 1;
    const g = groups.get(r.sector) ?? { w: 0, wc: 0, count: 0, rising: 0, largest: r.symbol, largestCap: -Infinity };
    g.w += w;
    g.wc += w * r.change1d;
    g.count += 1;
    if (r.change1d > 0) g.rising += 1;
    const cap = capOf(r) ?? -Infinity;
    if (cap > g.largestCap) {
      g.largestCap = cap;
      g.largest = r.symbol;
    }
    groups.set(r.sector, g);
  }
  return [...groups.entries()]
    .map(([sector, g]) => ({
      sector,
      weight: g.w,
      change: g.w === 0 ? 0 : g.wc / g.w,
      count: g.count,
      rising: g.rising,
      largest: g.largest,
    }))
    .sort((x, y) => y.weight - x.weight);
}

/** Tile background opacity: stronger moves show stronger, capped at 3 %. */
export function tileOpacity(change: number): number {
  return Math.min(Math.abs(change) / 3, 1) * 0.32 + 0.04;
}

/** The six (or `count`) stocks with the highest and the lowest daily change. */
export function biggestMovers(rows: readonly ScreenerRow[], count = 6) {
  const stocks = stocksWithChange(rows);
  const up = [...stocks].sort((a, b) => b.change1d - a.change1d).slice(0, count);
  const down = [...stocks].sort((a, b) => a.change1d - b.change1d).slice(0, count);
  return { gainers: up, losers: down };
}
