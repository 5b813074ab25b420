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

/**
 * The last FX rates fetched, by pair symbol (USDCHF.FOREX → 0.88). The device keeps them, so a
 * foreign position can still be converted while signed out or offline.
 */
export type KnownRates = Readonly<Record<string, number>>;

export interface Rate {
  readonly rate: number;
  /** From a current quote (or the reference currency itself), not a remembered rate. */
  readonly live: boolean;
}

const isRate = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v > 0;

/** The rate now, else the last one fetched; undefined when the device has never seen one. */
export function rateOf(currency: string, reference: string, quotes: QuoteSource | undefined, known?: KnownRates): Rate | undefined {
  const now = fxRate(currency, reference, quotes);
  if (now !== undefined) return { rate: now, live: true };
  const last = known?.[fxPairSymbol(currency, reference)];
  return isRate(last) ? { rate: last, live: false } : undefined;
}

/** Remembered rates as stored in the device state; anything that is not a positive rate is dropped. */
export function readKnownRates(stored: unknown): KnownRates {
  const out: Record<string, number> = {};
  if (stored && typeof stored === 'object' && !Array.isArray(stored)) {
    for (const [pair, v] of Object.entries(stored as Record<string, unknown>)) if (/\.FOREX$/.test(pair) && isRate(v)) out[pair] = v;
  }
  return out;
}

/** The remembered rates with every FX pair quote in `quotes` taken over; the same object when nothing changed. */
export function rememberRates(known: KnownRates, quotes: QuoteSource | undefined): KnownRates {
  if (!quotes) return known;
  const entries: [string, Quote | undefined][] = quotes instanceof Map ? [...quotes.entries()] : Object.entries(quotes);
  let next: Record<string, number> | null = null;
  for (const [symbol, q] of entries) {
    const pair = symbol.toUpperCase();
    const price = quotePrice(q);
    if (!/\.FOREX$/.test(pair) || price === undefined || known[pair] === price) continue;
    next ??= { ...known };
    next[pair] = price;
  }
  return next ?? known;
}

/** The currencies in a list, once each, in alphabetical order: for "ohne USD-Positionen". */
export function currencyList(currencies: Iterable<string>): string[] {
  return [...new Set(currencies)].sort();
}
