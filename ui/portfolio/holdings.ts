// The lighter valuations of the pages that show a securities total without option pricing:
// each consumer counts listed positions, maybe manual ones, never options, and treats a
// missing price its own way. A position whose currency has no rate at all (neither current nor
// remembered) is never added: its amount is in another currency, so the total names its currency
// instead.
import type { Position } from '../core/types';
import { costBasis, ZERO_QUANTITY } from './cost-basis';
import { currencyList, quoteOf, quotePrice, rateOf, type KnownRates, type QuoteSource } from './fx';
import { isManualPosition, isOptionPosition } from './position-kinds';

/** What a position without price or rate contributes: nothing, no row at all, or its cost. */
export type MissingRule = 'zero' | 'skip' | 'cost';

export interface HoldingsRule {
  /** Whether manually valued positions count. */
  readonly manual: boolean;
  readonly missing: MissingRule;
}

/** The consumers and how each counts (options never count in any of them). */
export const HOLDINGS_RULES = {
  /** Depot of the private edition. */
  depot: { manual: false, missing: 'zero' },
  /** Client mandates. */
  mandate: { manual: true, missing: 'zero' },
  /** Portfolio card of the business start page. */
  businessStart: { manual: true, missing: 'skip' },
  /** Net worth: manual positions only in the business edition; missing prices fall back to cost. */
  netWorthBusiness: { manual: true, missing: 'cost' },
  netWorthPrivate: { manual: false, missing: 'cost' },
} as const satisfies Record<string, HoldingsRule>;

export interface HoldingRow {
  readonly position: Position;
  readonly qty: number;
  readonly cost: number;
  readonly rate: number | undefined;
  readonly price: number | undefined;
  /** In the reference currency; undefined when price or rate is missing (and not replaced by cost). */
  readonly value: number | undefined;
  /** Today's move in the reference currency, when the quote has a change. */
  readonly dayChange: number | undefined;
  /** The value is the cost × rate because the price is missing. */
  readonly atCost: boolean;
}

export interface Holdings {
  readonly rows: readonly HoldingRow[];
  readonly total: number;
  readonly dayChange: number;
  /** Some value in the total is a cost, not a market value. */
  readonly partlyAtCost: boolean;
  /** Some value was converted with a remembered rate, not a current one. */
  readonly staleRates: boolean;
  /** Currencies of positions left out of the total because no rate is known for them. */
  readonly missingRates: readonly string[];
}

export function holdingsValue(
  positions: readonly Position[],
  currency: string,
  quotes: QuoteSource | undefined,
  rule: HoldingsRule,
  known?: KnownRates,
): Holdings {
  const rows: HoldingRow[] = [];
  let total = 0;
  let dayChange = 0;
  let partlyAtCost = false;
  let staleRates = false;
  const missing: string[] = [];
  for (const position of positions) {
    if (position == null || typeof position !== 'object' || isOptionPosition(position)) continue;
    const manual = isManualPosition(position);
    if (manual && !rule.manual) continue;
    const { qty, cost } = costBasis(position);
    const fx = rateOf(position.currency, currency, quotes, known);
    const rate = fx?.rate;
    const quote = manual ? undefined : quoteOf(quotes, position.symbol);
    const price = manual ? position.manualPrice : quotePrice(quote);
    const priced = price !== undefined && Number.isFinite(price) && rate !== undefined;
    if (rate === undefined && Math.abs(qty) > ZERO_QUANTITY) missing.push(position.currency);
    if (!priced && rule.missing === 'skip') continue;
    const atCost = !priced && rule.missing === 'cost' && rate !== undefined;
    const value = priced ? qty * price * rate : atCost ? cost * rate : undefined;
    const change = manual ? 0 : quote?.change;
    const move = priced && typeof change === 'number' && Number.isFinite(change) ? qty * change * rate : undefined;
    rows.push({ position, qty, cost, rate, price, value, dayChange: move, atCost });
    total += value ?? 0;
    dayChange += move ?? 0;
    partlyAtCost ||= atCost;
    staleRates ||= value !== undefined && fx?.live === false;
  }
  return { rows, total, dayChange, partlyAtCost, staleRates, missingRates: currencyList(missing) };
}
