// The shared display formats and the amount parsers. Numbers are shown the Swiss German way in
// every language: a point before the decimals and the typographic apostrophe U+2019 between
// thousands. Digits, rounding and grouping are done here by hand, not by Intl, because engines
// group differently (WebKitGTK's ICU uses U+2019, current Node U+0027) and the output must not
// depend on which one runs the page.
import { format as formatWithPattern, isValid, parseISO } from 'date-fns';
import { de, enGB, fr, it } from 'date-fns/locale';
import { localToday } from './dates';
import { activeLanguage } from './i18n';
import type { DateText, LanguageCode, MonthText } from './types';

const GROUP = '\u2019';
const MINUS = '\u2212';
const DASH = '\u2013';

interface Rounded {
  /** Integer digits without sign and grouping, at least "0". */
  readonly int: string;
  /** Exactly the requested number of decimals. */
  readonly frac: string;
  readonly zero: boolean;
}

/**
 * Rounds a non-negative finite value half away from zero on its shortest decimal form (the digits
 * that `String(value)` shows), so 1.005 rounds to 1.01 as a person reading it would expect.
 */
function roundDecimal(abs: number, decimals: number): Rounded {
  const text = String(abs);
  const e = text.indexOf('e');
  const mantissa = e < 0 ? text : text.slice(0, e);
  const exponent = e < 0 ? 0 : Number(text.slice(e + 1));
  const dot = mantissa.indexOf('.');
  let digits = dot < 0 ? mantissa : mantissa.slice(0, dot) + mantissa.slice(dot + 1);
  // Position of the decimal point within `digits`.
  let point = (dot < 0 ? mantissa.length : dot) + exponent;
  if (point < 0) {
    digits = '0'.repeat(-point) + digits;
    point = 0;
  }
  if (digits.length < point + decimals + 1) digits = digits.padEnd(point + decimals + 1, '0');
  const keep = digits.slice(0, point + decimals).split('').map(Number);
  if (digits.charCodeAt(point + decimals) >= 53 /* '5' */) {
    let i = keep.length - 1;
    while (i >= 0 && keep[i] === 9) keep[i--] = 0;
    if (i >= 0) keep[i]++;
    else {
      keep.unshift(1);
      point++;
    }
  }
  const all = keep.join('');
  const int = all.slice(0, point).replace(/^0+(?=\d)/, '') || '0';
  const frac = all.slice(point);
  return { int, frac, zero: !/[1-9]/.test(all) };
}

function group(int: string): string {
  if (int.length <= 3) return int;
  let out = '';
  for (let i = 0; i < int.length; i++) {
    if (i > 0 && (int.length - i) % 3 === 0) out += GROUP;
    out += int[i];
  }
  return out;
}

function digitsOf(r: Rounded, grouped: boolean): string {
  const int = grouped ? group(r.int) : r.int;
  return r.frac ? `${int}.${r.frac}` : int;
}

const isFiniteNumber = (v: number | null | undefined): v is number => typeof v === 'number' && Number.isFinite(v);

/**
 * A Swiss German number with exactly `decimals` decimals. Callers normally pass absolute values and
 * add their own sign; a negative value gets the minus sign U+2212 like every figure shown, unless
 * it rounds to zero. Texts meant to be typed back into a field are written by the entry forms'
 * own plain-decimal writer, never by these formats.
 */
export function formatNumber(value: number, decimals = 2): string {
  if (!isFiniteNumber(value)) return DASH;
  const r = roundDecimal(Math.abs(value), decimals);
  return (value < 0 && !r.zero ? MINUS : '') + digitsOf(r, true);
}

/** "CHF 1’234.50"; "−" in front of a negative amount, "+" when asked for and positive. */
export function formatAmount(value: number, currency: string, sign = false, decimals = 2): string {
  if (!isFiniteNumber(value)) return `${currency} ${DASH}`;
  const r = roundDecimal(Math.abs(value), decimals);
  const body = `${currency} ${digitsOf(r, true)}`;
  if (r.zero) return body;
  if (value < 0) return MINUS + body;
  return sign ? `+${body}` : body;
}

/** A fraction as percent: "12 %", "+3 %", "−4 %" (U+2212). */
export function formatPercentOf(fraction: number, decimals = 0, sign = false): string {
  if (!isFiniteNumber(fraction)) return DASH;
  const value = fraction * 100;
  const r = roundDecimal(Math.abs(value), decimals);
  const prefix = r.zero ? '' : value < 0 ? MINUS : sign ? '+' : '';
  return `${prefix}${digitsOf(r, false)} %`;
}

/** A fraction as percent with the minus sign U+2212: "−1.5 %", "+2.0 %". */
export function formatPercent(fraction: number | null | undefined, decimals = 1, sign = false): string {
  if (!isFiniteNumber(fraction)) return DASH;
  const r = roundDecimal(Math.abs(fraction * 100), decimals);
  const prefix = r.zero ? '' : fraction < 0 ? MINUS : sign ? '+' : '';
  return `${prefix}${digitsOf(r, false)} %`;
}

/** A price: two decimals at most from 1000 up, four at least below 1. */
export function formatPrice(value: number | null | undefined, decimals = 2): string {
  if (!isFiniteNumber(value)) return DASH;
  const abs = Math.abs(value);
  const d = abs >= 1000 ? Math.min(decimals, 2) : abs < 1 ? Math.max(decimals, 4) : decimals;
  return formatNumber(value, d);
}

/** A quantity with up to six decimals and no trailing zeros. */
export function formatQuantity(value: number): string {
  if (!isFiniteNumber(value)) return DASH;
  const r = roundDecimal(Math.abs(value), 6);
  const trimmed: Rounded = { ...r, frac: r.frac.replace(/0+$/, '') };
  return (value < 0 && !r.zero ? MINUS : '') + digitsOf(trimmed, true);
}

function scaled(value: number, divisor: number, decimals: number, unit: string): string {
  const v = value / divisor;
  const r = roundDecimal(Math.abs(v), decimals);
  return `${v < 0 && !r.zero ? MINUS : ''}${digitsOf(r, false)} ${unit}`;
}

/** Large figures such as market capitalisations: "2.50 Mrd.", "1.2 Mio.", "950’000". */
export function formatLarge(value: number | null | undefined): string {
  if (!isFiniteNumber(value)) return DASH;
  const abs = Math.abs(value);
  if (abs >= 1e12) return scaled(value, 1e12, 2, 'Bio.');
  if (abs >= 1e9) return scaled(value, 1e9, 2, 'Mrd.');
  if (abs >= 1e6) return scaled(value, 1e6, 1, 'Mio.');
  return formatPrice(value, 0);
}

const DATE_LOCALES = { de, en: enGB, fr, it } as const;

/**
 * The views write date patterns the German way ("d. MMMM"); the other languages put no point after
 * the day before a month name ("12 December", "12 décembre", "12 dicembre"). Numeric dates
 * ("dd.MM.yyyy") are Swiss in every language and stay as they are.
 */
function patternFor(pattern: string, language: LanguageCode): string {
  return language === 'de' ? pattern : pattern.replace(/\bd\. (?=[ML])/g, 'd ');
}

/** A date (or instant) text in the language's locale; the input unchanged when it is not a date. */
export function formatDate(date: DateText, pattern = 'd. MMM yyyy', language: LanguageCode = activeLanguage): string {
  if (typeof date !== 'string' || date === '') return date;
  const d = parseISO(date);
  if (!isValid(d)) return date;
  try {
    return formatWithPattern(d, patternFor(pattern, language), { locale: DATE_LOCALES[language] ?? de });
  } catch {
    return date;
  }
}

export function formatMonth(month: MonthText, pattern = 'MMMM yyyy', language: LanguageCode = activeLanguage): string {
  if (typeof month !== 'string' || !/^\d{4}-\d{2}$/.test(month)) return month;
  return formatDate(`${month}-01`, pattern, language);
}

/** Today's local date "yyyy-MM-dd". */
export function today(): DateText {
  return localToday();
}

/** The current local month "yyyy-MM". */
export function currentMonth(): MonthText {
  return localToday().slice(0, 7);
}

const LEADING_NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)/;

function readAmount(text: string): { value: number; rest: string } | null {
  if (typeof text !== 'string') return null;
  const cleaned = text.replace(/['\u2019\u2018\s]/g, '').replace(',', '.');
  const m = LEADING_NUMBER.exec(cleaned);
  return m ? { value: Number(m[0]), rest: cleaned.slice(m[0].length) } : null;
}

/**
 * Reads a typed amount leniently: apostrophes and whitespace go, the first comma is the decimal
 * point, and whatever follows the leading number is ignored. NaN when there is no number.
 */
export function parseAmount(text: string): number {
  return readAmount(text)?.value ?? Number.NaN;
}

/**
 * The entry forms' reading of a typed amount: as `parseAmount`, but NaN when a digit, a point or a
 * comma follows the number, so "1,234.50" is refused instead of becoming 1.234. "12,50 CHF" and
 * "1’234.50" are read.
 */
export function parseAmountInput(text: string): number {
  const read = readAmount(text);
  if (!read || /[\d.,]/.test(read.rest)) return Number.NaN;
  return read.value;
}
