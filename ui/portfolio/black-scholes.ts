// European option price and sensitivities (Black-Scholes, no dividends).
import type { DateText } from '../core/types';

export type OptionRight = 'call' | 'put';

export interface OptionValuation {
  /** Model price per share. */
  readonly price: number;
  readonly delta: number;
  readonly gamma: number;
  /** Change of the price per calendar day. */
  readonly theta: number;
  /** Change of the price per volatility point. */
  readonly vega: number;
  /** Value if exercised now. */
  readonly intrinsic: number;
  /** Calendar days to expiry, fractional, never negative. */
  readonly days: number;
}

const DAY_MS = 86_400_000;
const BARE_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Error function, five-term rational approximation (Abramowitz & Stegun 7.1.26, |error| < 1.5e-7). */
export function erfApprox(x: number): number {
  const s = x < 0 ? -1 : 1;
  const a = Math.abs(x);
  const t = 1 / (1 + 0.3275911 * a);
  const poly = t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
  return s * (1 - poly * Math.exp(-a * a));
}

export function normalCdf(x: number): number {
  return 0.5 * (1 + erfApprox(x / Math.SQRT2));
}

export function normalPdf(x: number): number {
  return Math.exp((-x * x) / 2) / Math.sqrt(2 * Math.PI);
}

/** Expiry instant in ms: a bare date is 00:00 UTC of that day; a full date-time is read as written. */
export function expiryInstant(expiry: DateText | string): number {
  const m = BARE_DATE.exec(expiry);
  if (m) return Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return Date.parse(expiry);
}

/**
 * Price and greeks of a European option. `now` defaults to the clock; an expiry that cannot
 * be read counts as expired, so the option is shown at its intrinsic value rather than as NaN.
 */
export function blackScholes(
  right: OptionRight,
  spot: number,
  strike: number,
  expiry: DateText | string,
  sigma: number,
  rate = 0.02,
  now: number = Date.now(),
): OptionValuation {
  const expiryMs = expiryInstant(expiry);
  const days = Number.isFinite(expiryMs) ? Math.max(0, (expiryMs - now) / DAY_MS) : 0;
  const T = days / 365;
  const intrinsic = right === 'call' ? Math.max(0, spot - strike) : Math.max(0, strike - spot);

  if (T <= 0 || sigma <= 0) {
    const delta = right === 'call' ? (spot > strike ? 1 : 0) : spot < strike ? -1 : 0;
    return { price: intrinsic, delta, gamma: 0, theta: 0, vega: 0, intrinsic, days };
  }

  const r = rate;
  const sqrtT = Math.sqrt(T);
  const d1 = (Math.log(spot / strike) + (r + (sigma * sigma) / 2) * T) / (sigma * sqrtT);
  const d2 = d1 - sigma * sqrtT;
  const discounted = strike * Math.exp(-r * T);
  const pdf1 = normalPdf(d1);
  const decay = (-spot * pdf1 * sigma) / (2 * sqrtT);

  const price =
    right === 'call'
      ? spot * normalCdf(d1) - discounted * normalCdf(d2)
      : discounted * normalCdf(-d2) - spot * normalCdf(-d1);
  const delta = right === 'call' ? normalCdf(d1) : normalCdf(d1) - 1;
  const gamma = pdf1 / (spot * sigma * sqrtT);
  const vega = (spot * pdf1 * sqrtT) / 100;
  const theta =
    right === 'call'
      ? (decay - r * discounted * normalCdf(d2)) / 365
      : (decay + r * discounted * normalCdf(-d2)) / 365;

  return { price, delta, gamma, theta, vega, intrinsic, days };
}
