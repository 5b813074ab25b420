// What the position entry dialogs read from their fields and what they write: the checks, the
// entry records and the generated symbols and names of options and private investments.
import { isDateText } from '../core/dates';
import { parseAmountInput } from '../core/format';
import type { DateText, OptionTerms, Position, PositionTx } from '../core/types';
import type { OptionRight } from './black-scholes';

/** The private kinds a manually valued investment can have. */
export const PRIVATE_KINDS = [
  'Private Equity',
  'Private Debt',
  'Immobilienfonds',
  'Direktbeteiligung',
  'Anleihe',
  'Festgeld',
  'Darlehen',
  'Kunst & Sammlungen',
  'Hedgefonds',
  'Sonstiges',
] as const;

/** Reference and position currencies the user can choose. */
export const CHOOSABLE_CURRENCIES = ['CHF', 'EUR', 'USD', 'GBP'] as const;

/**
 * A typed number, read strictly: the app's own display forms ("1’000", "1'000.50", "12,5") are
 * accepted, anything that is not wholly a number is NaN, so "1'000" never becomes 1. A blank
 * field reads as `blank`.
 */
export function readNumber(text: string, blank: number = Number.NaN): number {
  return text.trim() === '' ? blank : parseAmountInput(text);
}

/** A number written as a plain decimal with a point and no exponent: 200, 12.5, 0.0001. */
export function plainDecimal(n: number): string {
  if (!Number.isFinite(n)) return String(n);
  const s = String(n);
  if (!/e/i.test(s)) return s;
  // Beyond 1e21 every double is a whole number; below, toFixed writes the digits out.
  if (Math.abs(n) >= 1e21) return BigInt(n).toString();
  return n.toFixed(20).replace(/\.?0+$/, '');
}

/** The current price as the buy/sell form prefills it: 4 decimals at most, no trailing zeros. */
export function priceFieldText(price: number | undefined): string {
  if (price == null || !Number.isFinite(price) || price <= 0) return '';
  return plainDecimal(Number(price.toFixed(4)));
}

export type TxSide = 'buy' | 'sell';

export interface TxFormFields {
  readonly side: TxSide;
  readonly date: string;
  readonly quantity: string;
  readonly price: string;
  readonly fee: string;
}

/** The entry of the buy/sell form, or null while it is not valid. */
export function txEntryFromForm(f: TxFormFields): Omit<PositionTx, 'id'> | null {
  const quantity = readNumber(f.quantity);
  const price = readNumber(f.price);
  const fee = readNumber(f.fee, 0);
  if (!(quantity > 0 && price > 0 && fee >= 0) || !isDateText(f.date)) return null;
  return { date: f.date, type: f.side, quantity, price, fee };
}

/** The underlying's symbol up to its first point: NVDA for NVDA.US. */
export function optionRoot(underlying: string): string {
  const dot = underlying.indexOf('.');
  return dot < 0 ? underlying : underlying.slice(0, dot);
}

export function optionSymbol(underlying: string, right: OptionRight, strike: number, expiry: DateText): string {
  return `${optionRoot(underlying)}-${right === 'call' ? 'C' : 'P'}${plainDecimal(strike)}-${expiry}`;
}

/** Display name; `expiryLabel` is the expiry as "MMM yy" in the interface language. */
export function optionName(underlying: string, right: OptionRight, strike: number, expiryLabel: string): string {
  return `${optionRoot(underlying)} ${right === 'call' ? 'Call' : 'Put'} ${plainDecimal(strike)} \u00b7 ${expiryLabel}`;
}

/** Slug of a private investment: upper case, runs of anything but A–Z and 0–9 as one "-", 20 characters. */
export function privateSymbol(name: string): string {
  return name.trim().toUpperCase().replace(/[^A-Z0-9]+/g, '-').slice(0, 20);
}

export interface OptionFormFields {
  readonly underlying: string;
  readonly currency: string;
  readonly right: OptionRight;
  readonly strike: string;
  readonly expiry: string;
  readonly contracts: string;
  readonly premium: string;
  readonly multiplier: string;
}

export interface ReadOption {
  readonly terms: OptionTerms;
  readonly contracts: number;
  readonly premium: number;
}

/** The option form read with blanks as 0, or null while it is not valid. */
export function readOptionForm(f: OptionFormFields): ReadOption | null {
  const strike = readNumber(f.strike, 0);
  const contracts = readNumber(f.contracts, 0);
  const premium = readNumber(f.premium, 0);
  const multiplier = readNumber(f.multiplier, 0);
  const valid =
    f.underlying.trim() !== '' && strike > 0 && isDateText(f.expiry) && multiplier > 0 && contracts !== 0 && !Number.isNaN(contracts) && premium >= 0;
  if (!valid) return null;
  return { terms: { underlying: f.underlying, right: f.right, strike, expiry: f.expiry, multiplier }, contracts, premium };
}

/** A new option position: one buy of the contracts at the premium, dated today. */
export function newOptionPosition(read: ReadOption, currency: string, today: DateText, expiryLabel: string, entryId: string): Omit<Position, 'id'> {
  const { terms } = read;
  return {
    symbol: optionSymbol(terms.underlying, terms.right, terms.strike, terms.expiry),
    name: optionName(terms.underlying, terms.right, terms.strike, expiryLabel),
    type: 'Option',
    currency,
    option: terms,
    txs: [{ id: entryId, date: today, type: 'buy', quantity: read.contracts, price: read.premium, fee: 0 }],
  };
}

export interface PrivateFormFields {
  readonly name: string;
  readonly kind: string;
  readonly currency: string;
  readonly date: string;
  readonly invested: string;
  readonly valuation: string;
}

export interface ReadPrivate {
  readonly name: string;
  readonly kind: string;
  readonly currency: string;
  readonly date: DateText;
  readonly invested: number;
  readonly valuation: number;
}

/** The private-investment form read with blanks as 0, or null while it is not valid. */
export function readPrivateForm(f: PrivateFormFields): ReadPrivate | null {
  const invested = readNumber(f.invested, 0);
  const valuation = readNumber(f.valuation, 0);
  const name = f.name.trim();
  if (name === '' || !(invested > 0) || !(valuation >= 0) || !isDateText(f.date)) return null;
  return { name, kind: f.kind, currency: f.currency, date: f.date, invested, valuation };
}

/** A new private investment: one buy of quantity 1 at the invested amount. */
export function newPrivatePosition(read: ReadPrivate, entryId: string): Omit<Position, 'id'> {
  return {
    symbol: privateSymbol(read.name),
    name: read.name,
    type: read.kind,
    currency: read.currency,
    manualPrice: read.valuation,
    txs: [{ id: entryId, date: read.date, type: 'buy', quantity: 1, price: read.invested, fee: 0 }],
  };
}

/**
 * The options view's valuation rate field (percent, default "2") as a fraction for
 * `optionRate`: a comma counts as the decimal point; empty or not a number means 0.
 */
export function optionRateFromText(text: string): number {
  const pct = text.trim() === '' ? 0 : parseAmountInput(text);
  return Number.isFinite(pct) ? pct / 100 : 0;
}
