// The private depot: listed securities with value, invested amount and gain in percent.
import type { Position } from '../core/types';
import { costBasis, ZERO_QUANTITY } from '../portfolio/cost-basis';
import { fxRate, quoteOf, quotePrice, type QuoteSource } from '../portfolio/fx';
import { contractMultiplier, isListedPosition } from '../portfolio/position-kinds';
import type { RebalanceRow } from './rebalancing';

export interface DepotHolding {
  readonly position: Position;
  readonly qty: number;
  readonly avg: number;
  readonly rate: number | undefined;
  readonly price: number | undefined;
  readonly value: number | undefined;
  readonly invested: number | undefined;
  /** price ÷ average − 1 in the position's currency, without currency effects. */
  readonly gain: number | undefined;
}

export interface Depot {
  readonly holdings: readonly DepotHolding[];
  readonly value: number;
  readonly invested: number;
  readonly gain: number | undefined;
}

const defined = (v: number): number | undefined => (Number.isFinite(v) ? v : undefined);

export function depotHoldings(positions: readonly Position[], currency: string, quotes: QuoteSource | undefined): Depot {
  const holdings: DepotHolding[] = [];
  for (const position of positions) {
    if (!isListedPosition(position)) continue;
    const { qty, cost, avg } = costBasis(position);
    if (Math.abs(qty) <= ZERO_QUANTITY) continue;
    const rate = fxRate(position.currency, currency, quotes);
    const price = quotePrice(quoteOf(quotes, position.symbol));
    const value = price !== undefined && rate !== undefined ? defined(qty * price * contractMultiplier(position) * rate) : undefined;
    const invested = rate !== undefined ? defined(cost * rate) : undefined;
    const gain = price !== undefined && avg !== 0 ? defined(price / avg - 1) : undefined;
    holdings.push({ position, qty, avg, rate, price, value, invested, gain });
  }
  holdings.sort((a, b) => (b.value ?? 0) - (a.value ?? 0));
  const value = holdings.reduce((s, h) => s + (h.value ?? 0), 0);
  const invested = holdings.reduce((s, h) => s + (h.invested ?? 0), 0);
  return { holdings, value, invested, gain: invested !== 0 ? value / invested - 1 : undefined };
}

/** Crypto assets can be bought in fractions. */
export function isFractional(position: Position): boolean {
  return /crypto/i.test(position.type) || /\.CC$/i.test(position.symbol);
}

/** The depot's holdings as rebalancing rows, keyed by position id. */
export function rebalanceRows(depot: Depot): RebalanceRow[] {
  return depot.holdings.map((h) => ({
    key: h.position.id,
    name: h.position.name,
    symbol: h.position.symbol,
    value: h.value ?? 0,
    price: h.price,
    rate: h.rate,
    fractional: isFractional(h.position),
  }));
}
