// Texts on the chart's axes, tags and legend. Prices use the Swiss number format whatever the
// interface language; bar times use the language's locale.
import { formatNumber } from '../../core/format';
import { activeLanguage, languages } from '../../core/i18n';

/** Intraday intervals end in "m" or "h" ("1mo" is a month). */
export function isIntraday(interval: string | undefined): boolean {
  if (!interval) return false;
  return (interval.endsWith('m') || interval.endsWith('h')) && !interval.endsWith('mo');
}

export function axisPriceDecimals(value: number): number {
  const a = Math.abs(value);
  return a >= 1000 ? 0 : a >= 100 ? 1 : a >= 1 ? 2 : 4;
}

export function formatAxisPrice(value: number): string {
  if (!Number.isFinite(value)) return '–';
  return formatNumber(value, axisPriceDecimals(value));
}

export function formatAxisCompact(value: number): string {
  if (!Number.isFinite(value)) return '–';
  const a = Math.abs(value);
  if (a >= 1e9) return `${formatNumber(value / 1e9, 1)} Mrd`;
  if (a >= 1e6) return `${formatNumber(value / 1e6, 1)} Mio`;
  if (a >= 1e4) return `${formatNumber(value / 1e3, 0)}k`;
  return formatAxisPrice(value);
}

/** A ratio (0.05 = 5 %) as a signed percentage with the typographic minus. */
export function formatAxisChange(ratio: number): string {
  if (!Number.isFinite(ratio)) return '–';
  const sign = ratio > 0 ? '+' : ratio < 0 ? '\u2212' : '';
  const a = Math.abs(ratio);
  return `${sign}${formatNumber(a * 100, a < 0.1 ? 2 : 1)} %`;
}

function localeTag(): string {
  return languages.find((l) => l.code === activeLanguage)?.locale ?? 'de-CH';
}

const timeFormats = new Map<string, Intl.DateTimeFormat>();

function timeFormat(key: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const locale = localeTag();
  const cacheKey = `${locale}|${key}`;
  let f = timeFormats.get(cacheKey);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, options);
    timeFormats.set(cacheKey, f);
  }
  return f;
}

// Daily and longer bars stand for calendar days and are stamped at midnight UTC, so their
// dates are read in UTC; intraday bars show the local clock time.
const utc = 'UTC';

/**
 * A bar's time for the time axis (short) or the crosshair tag (long). showDate marks an
 * intraday label whose calendar day differs from the previous label's.
 */
export function formatBarTime(time: number, interval: string | undefined, long = false, showDate = false): string {
  const d = new Date(time);
  if (isIntraday(interval)) {
    const clock = timeFormat('hm', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(d);
    if (long) return `${timeFormat('dmy2', { day: 'numeric', month: 'short', year: '2-digit' }).format(d)} ${clock}`;
    if (showDate) return timeFormat('dm', { day: 'numeric', month: 'short' }).format(d);
    return clock;
  }
  if (interval === '1d') {
    return long
      ? timeFormat('dmyU', { day: 'numeric', month: 'short', year: 'numeric', timeZone: utc }).format(d)
      : timeFormat('dmU', { day: 'numeric', month: 'short', timeZone: utc }).format(d);
  }
  return long
    ? timeFormat('dmy2U', { day: 'numeric', month: 'short', year: '2-digit', timeZone: utc }).format(d)
    : timeFormat('my2U', { month: 'short', year: '2-digit', timeZone: utc }).format(d);
}

/** Calendar day of a time in the zone its labels are read in, for the intraday date change. */
export function localDayKey(time: number): number {
  const d = new Date(time);
  return d.getFullYear() * 400 + d.getMonth() * 32 + d.getDate();
}
