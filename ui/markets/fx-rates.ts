// Franc values, cross rates, the converter and indicative bank rates of the FX page.
import { fxPairSymbol, quotePrice } from '../portfolio/fx';
import type { Quote } from '../charts/market-types';

export type FrancValues = Readonly<Record<string, number | undefined>>;

/** Each currency's value in francs: 1 for the franc, else the price of its franc pair. */
export function francValues(currencies: readonly string[], quote: (symbol: string) => Quote | undefined): FrancValues {
  const out: Record<string, number | undefined> = {};
  for (const c of currencies) out[c] = c === 'CHF' ? 1 : quotePrice(quote(fxPairSymbol(c, 'CHF')));
  return out;
}

/** Units of `to` for one unit of `from`; undefined when either value is missing. */
export function crossRate(values: FrancValues, from: string, to: string): number | undefined {
  const a = values[from];
  const b = values[to];
  if (a === undefined || b === undefined || !Number.isFinite(a) || !Number.isFinite(b) || b === 0) return undefined;
  return a / b;
}

/**
 * A typed decimal: apostrophes and white space removed, the first comma read as the point.
 * NaN when the whole text is not a number (so "12abc" is refused, not read as 12).
 */
export function readDecimal(text: string): number {
  const cleaned = text.replace(/['\u2019\s]/g, '').replace(',', '.');
  if (cleaned === '') return Number.NaN;
  return Number(cleaned);
}

/** The converter's result; undefined without a rate or a number. */
export function convertAmount(amountText: string, rate: number | undefined): number | undefined {
  const amount = readDecimal(amountText);
  if (rate === undefined || !Number.isFinite(amount)) return undefined;
  return amount * rate;
}

/** A margin text in percent as a fraction; 0 when it is not a number. */
export function marginOf(text: string): number {
  const v = readDecimal(text);
  return Number.isFinite(v) ? v / 100 : 0;
}

export interface BankRateRow {
  readonly currency: string;
  /** Units quoted: 100 for the yen, else 1. */
  readonly per: number;
  readonly mid?: number;
  readonly transferBuy?: number;
  readonly transferSell?: number;
  readonly cashBuy?: number;
  readonly cashSell?: number;
}

/** Indicative rates around the mid rate: the bank buys below and sells above it. */
export function bankRates(values: FrancValues, transferMargin: number, cashMargin: number): BankRateRow[] {
  return ['EUR', 'USD', 'GBP', 'JPY'].map((currency) => {
    const per = currency === 'JPY' ? 100 : 1;
    const v = values[currency];
    if (v === undefined || !Number.isFinite(v)) return { currency, per };
    const mid = v * per;
    return {
      currency,
      per,
      mid,
      transferBuy: mid * (1 - transferMargin),
      transferSell: mid * (1 + transferMargin),
      cashBuy: mid * (1 - cashMargin),
      cashSell: mid * (1 + cashMargin),
    };
  });
}
