// Reading typed numbers and writing figures for the wealth pages.
import { formatNumber, formatPercent, parseAmountInput } from '../core/format';

export const DASH = '\u2013';
const MINUS = '\u2212';

// After apostrophes and spaces are gone and the first comma has become a point, a typed number
// is an optional sign, digits and at most one decimal point: "0x10", "1e3" or "Infinity" are
// things JavaScript reads as numbers but nobody types as an amount.
const PLAIN_DECIMAL = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;

/** A typed number: null for a blank field, NaN for text that is not a plain decimal. */
export function readTyped(text: string): number | null {
  const cleaned = String(text ?? '')
    .replace(/['\u2019\u2018\s]/g, '')
    .replace(',', '.');
  if (cleaned === '') return null;
  if (!PLAIN_DECIMAL.test(cleaned)) return Number.NaN;
  return parseAmountInput(text);
}

/** A typed number where blank or unreadable text counts as 0 (calculators, rebalancing fields). */
export function readOrZero(text: string): number {
  const v = readTyped(text);
  return v !== null && Number.isFinite(v) ? v : 0;
}

/** A whole-number figure with the minus sign U+2212; "–" when it is not a finite number. */
export function whole(value: number | null | undefined, decimals = 0): string {
  if (value == null || !Number.isFinite(value)) return DASH;
  const text = formatNumber(Math.abs(value), decimals);
  return value < 0 && /[1-9]/.test(text) ? MINUS + text : text;
}

/** A fraction as percent with fixed decimals ("68 %", "+1.5 %"); "–" without a finite value. */
export function percent(fraction: number | null | undefined, decimals = 0, sign = false): string {
  return formatPercent(fraction == null || !Number.isFinite(fraction) ? null : fraction, decimals, sign);
}

/** A general number with fixed decimals and U+2212 for negatives; "–" when not finite. */
export function decimal(value: number | null | undefined, decimals: number): string {
  return whole(value, decimals);
}

/** A finite number or null. */
export function finiteOrNull(value: number): number | null {
  return Number.isFinite(value) ? value : null;
}
