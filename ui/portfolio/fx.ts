// Exchange rates into the reference currency, taken from the FX pair quotes.
import type { Quote } from '../charts/market-types';

/** Current quotes by symbol, as the quote feed's map (upper-cased keys) or a plain record. */
export type QuoteSource = ReadonlyMap<string, Quote> | Readonly<Record<string, Quote | undefined>>;

/** Looks a quote up by its upper-cased symbol. */
export function quoteOf(quotes: QuoteSource | undefined, symbol: string): Quote | undefined {
  if (!quotes) return undefined;
  const key = symbol.toUpperCase();
  if (quotes instanceof Map) return quotes.get(key) ?? quotes.get(symbol);
  const rec = quotes as Readonly<Record<string, Quote | undefined>>;
  return Object.prototype.hasOwnProperty.call(rec, key) ? rec[key] : Object.prototype.hasOwnProperty.call(rec, symbol) ? rec[symbol] : undefined;
}

/** A quote's price, undefined when missing, zero or not a number (a quote without a price). */
export function quotePrice(q: Quote | undefined): number | undefined {
  const p = q?.price;
  return typeof p === 'number' && Number.isFinite(p) && p !== 0 ? p : undefined;
}

/** The market symbol of the pair that converts `currency` into `reference`, e.g. USDCHF.FOREX. */
export function fxPairSymbol(currency: string, reference: string): string {
  return `${currency}${reference}.FOREX`;
}

/** Rate from `currency` into `reference`: 1 for the same currency, else the pair's price or undefined. */
export function fxRate(currency: string, reference: string, quotes: QuoteSource | undefined): number | undefined {
  if (currency === reference) return 1;
  return quotePrice(quoteOf(quotes, fxPairSymbol(currency, reference)));
}

/** Today's change of that rate as a fraction; 0 for the reference currency or without a quote. */
export function fxChange(currency: string, reference: string, quotes: QuoteSource | undefined): number {
  if (currency === reference) return 0;
  const pct = quoteOf(quotes, fxPairSymbol(currency, reference))?.changePct;
  return typeof pct === 'number' && Number.isFinite(pct) ? pct / 100 : 0;
}
