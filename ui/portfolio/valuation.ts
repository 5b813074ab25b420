// Valuation of all positions in the reference currency: value, invested capital, gain,
// today's move and the part of it that comes from exchange rates.
import type { Candle } from '../charts/market-types';
import type { Position } from '../core/types';
import { blackScholes, type OptionValuation } from './black-scholes';
import { costBasis, ZERO_QUANTITY } from './cost-basis';
import { fxChange, fxRate, quoteOf, quotePrice, type QuoteSource } from './fx';
import { contractMultiplier, isManualPosition, isOptionPosition } from './position-kinds';
import { annualisedVolatility, dailyReturns } from './volatility';

export type PositionKind = 'listed' | 'manual' | 'option';

/** Daily candles by symbol: the history feed's data or a map. */
export type HistorySource = ReadonlyMap<string, readonly Candle[]> | Readonly<Record<string, readonly Candle[] | undefined>>;

/** Volatility assumed for an underlying whose history is too short or still loading. */
export const DEFAULT_SIGMA = 0.3;

export interface PositionRow {
  readonly position: Position;
  readonly kind: PositionKind;
  readonly qty: number;
  /** Cost basis in the position's currency. */
  readonly cost: number;
  /** Average cost per share (per unit for non-options), position currency. */
  readonly avg: number;
  readonly multiplier: number;
  /** Rate into the reference currency; undefined without an FX quote. */
  readonly rate: number | undefined;
  /** Today's change of that rate as a fraction. */
  readonly fxChange: number;
  /** Unit price in the position's currency (per share for options). */
  readonly price: number | undefined;
  /** Today's change of the unit price. */
  readonly change: number | undefined;
  /** The rest in the reference currency. */
  readonly value: number | undefined;
  readonly invested: number | undefined;
  readonly pl: number | undefined;
  /** Fraction of |invested|. */
  readonly plPct: number | undefined;
  readonly dayChange: number | undefined;
  readonly fxEffect: number;
  /** Options: the model valuation and the volatility it used. */
  readonly opt?: OptionValuation;
  readonly sigma?: number;
}

export interface ValuationTotals {
  readonly value: number;
  readonly invested: number;
  /** Value less the capital of the rows that have a value. */
  readonly gain: number;
  readonly dayChange: number;
  /** Fraction of yesterday's value. */
  readonly dayChangePct: number;
}

export interface Valuation {
  readonly rows: readonly PositionRow[];
  readonly totals: ValuationTotals;
}

export interface ValuationInput {
  readonly positions: readonly Position[];
  /** Reference currency, e.g. CHF. */
  readonly currency: string;
  /** Current quotes of the listed symbols, option underlyings and FX pairs. */
  readonly quotes?: QuoteSource;
  /** One-year daily histories of the option underlyings. */
  readonly underlyingHistories?: HistorySource;
  /** Annual rate for option pricing as a fraction (0.02 for 2 %). */
  readonly optionRate?: number;
  /** Clock for option time to expiry; defaults to now. */
  readonly now?: number;
}

export function historyOf(histories: HistorySource | undefined, symbol: string): readonly Candle[] | undefined {
  if (!histories) return undefined;
  if (histories instanceof Map) return histories.get(symbol) ?? histories.get(symbol.toUpperCase());
  const rec = histories as Readonly<Record<string, readonly Candle[] | undefined>>;
  const own = (k: string) => (Object.prototype.hasOwnProperty.call(rec, k) ? rec[k] : undefined);
  return own(symbol) ?? own(symbol.toUpperCase());
}

/** Volatility of an underlying from its history, the default when there is too little. */
export function underlyingSigma(history: readonly Candle[] | undefined): number {
  return (history && annualisedVolatility(dailyReturns(history))) || DEFAULT_SIGMA;
}

const times = (...xs: (number | undefined)[]): number | undefined => {
  let r = 1;
  for (const x of xs) {
    if (x === undefined || !Number.isFinite(x)) return undefined;
    r *= x;
  }
  return r;
};

function isUsable(p: unknown): p is Position {
  if (p == null || typeof p !== 'object') return false;
  const r = p as Record<string, unknown>;
  return typeof r.symbol === 'string' && typeof r.currency === 'string';
}

/** Values every position; rows without holdings are dropped, the rest sorted by |value|. */
export function valuePositions(input: ValuationInput): Valuation {
  const { currency: reference, quotes, underlyingHistories } = input;
  const optionRate = input.optionRate ?? 0.02;
  const now = input.now ?? Date.now();
  const rates = new Map<string, { rate: number | undefined; change: number }>();
  const rateOf = (ccy: string) => {
    let r = rates.get(ccy);
    if (!r) {
      r = { rate: fxRate(ccy, reference, quotes), change: fxChange(ccy, reference, quotes) };
      rates.set(ccy, r);
    }
    return r;
  };

  const rows: PositionRow[] = [];
  for (const position of input.positions) {
    if (!isUsable(position)) continue;
    const { qty, cost, avg } = costBasis(position);
    if (Math.abs(qty) <= ZERO_QUANTITY) continue;
    const m = contractMultiplier(position);
    const { rate, change: fx } = rateOf(position.currency);

    let kind: PositionKind;
    let price: number | undefined;
    let change: number | undefined;
    let opt: OptionValuation | undefined;
    let sigma: number | undefined;
    if (isOptionPosition(position)) {
      kind = 'option';
      const terms = position.option!;
      sigma = underlyingSigma(historyOf(underlyingHistories, terms.underlying));
      const uq = quoteOf(quotes, terms.underlying);
      const spot = quotePrice(uq);
      if (spot !== undefined) {
        opt = blackScholes(terms.right, spot, terms.strike, terms.expiry, sigma, optionRate, now);
        price = opt.price;
        const prev = uq?.prevClose;
        change =
          typeof prev === 'number' && Number.isFinite(prev) && prev > 0
            ? opt.price - blackScholes(terms.right, prev, terms.strike, terms.expiry, sigma, optionRate, now).price
            : undefined;
      }
    } else if (isManualPosition(position)) {
      kind = 'manual';
      price = position.manualPrice;
      change = 0;
    } else {
      kind = 'listed';
      const q = quoteOf(quotes, position.symbol);
      price = quotePrice(q);
      change = price !== undefined && typeof q?.change === 'number' ? q.change : undefined;
    }

    const value = times(qty, price, m, rate);
    const invested = times(cost, rate);
    const pl = value !== undefined && invested !== undefined ? value - invested : undefined;
    const plPct = pl !== undefined && invested !== undefined && invested !== 0 ? pl / Math.abs(invested) : undefined;
    const dayChange = times(qty, change, m, rate);
    const fxEffect = value !== undefined ? value - value / (1 + fx) : 0;

    rows.push({
      position, kind, qty, cost, avg, multiplier: m, rate, fxChange: fx, price, change,
      value, invested, pl, plPct, dayChange, fxEffect,
      ...(kind === 'option' ? { opt, sigma } : {}),
    });
  }

  rows.sort((a, b) => Math.abs(b.value ?? 0) - Math.abs(a.value ?? 0));

  let value = 0;
  let invested = 0;
  // The gain compares value with the capital of the rows that have one: a holding without a
  // price must not show its whole cost as a loss.
  let investedValued = 0;
  let dayChange = 0;
  for (const r of rows) {
    value += r.value ?? 0;
    invested += r.invested ?? 0;
    if (r.value !== undefined) investedValued += r.invested ?? 0;
    dayChange += r.dayChange ?? 0;
  }
  const before = value - dayChange;
  return {
    rows,
    totals: { value, invested, gain: value - investedValued, dayChange, dayChangePct: before !== 0 ? dayChange / before : 0 },
  };
}
