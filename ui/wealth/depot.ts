// The private depot: listed securities with value, invested amount and gain in percent.
import type { Position } from '../core/types';
import { costBasis, ZERO_QUANTITY } from '../portfolio/cost-basis';
import { currencyList, quoteOf, quotePrice, rateOf, type KnownRates, type QuoteSource } from '../portfolio/fx';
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
  /** Sum of the holdings that have a value. */
  readonly value: number;
  /** Sum of the invested amounts of those same holdings, so that value and invested compare. */
  readonly invested: number;
  readonly gain: number | undefined;
  /** Holdings without a value (no price or no rate), left out of the totals. */
  readonly unvalued: number;
  /** Currencies of holdings without any rate, current or remembered. */
  readonly missingRates: readonly string[];
}

const defined = (v: number): number | undefined => (Number.isFinite(v) ? v : undefined);

export function depotHoldings(positions: readonly Position[], currency: string, quotes: QuoteSource | undefined, known?: KnownRates): Depot {
  const holdings: DepotHolding[] = [];
  for (const position of positions) {
    if (!isListedPosition(position)) continue;
    const { qty, cost, avg } = costBasis(position);
    if (Math.abs(qty) <= ZERO_QUANTITY) continue;
    const rate = rateOf(position.currency, currency, quotes, known)?.rate;
    const price = quotePrice(quoteOf(quotes, position.symbol));
    const value = price !== undefined && rate !== undefined ? defined(qty * price * contractMultiplier(position) * rate) : undefined;
    const invested = rate !== undefined ? defined(cost * rate) : undefined;
    const gain = price !== undefined && avg !== 0 ? defined(price / avg - 1) : undefined;
    holdings.push({ position, qty, avg, rate, price, value, invested, gain });
  }
  holdings.sort((a, b) => (b.value ?? 0) - (a.value ?? 0));
  // A holding without a value must not count with its invested amount alone: that would show
  // its whole cost as a loss.
  const valued = holdings.filter((h) => h.value !== undefined && h.invested !== undefined);
  const value = valued.reduce((s, h) => s + h.value!, 0);
  const invested = valued.reduce((s, h) => s + h.invested!, 0);
  return {
    holdings,
    value,
    invested,
    gain: invested !== 0 ? value / invested - 1 : undefined,
    unvalued: holdings.length - valued.length,
    missingRates: currencyList(holdings.filter((h) => h.rate === undefined).map((h) => h.position.currency)),
  };
}

/**
 * The positions the depot does not value: options and private investments. They stay visible
 * (and editable) in a list of their own below the holdings, so no recorded position disappears.
 */
export function depotLeftOut(positions: readonly Position[]): Position[] {
  return positions.filter((p) => !isListedPosition(p));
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
