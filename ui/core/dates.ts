// Calendar arithmetic on date texts. A "yyyy-MM-dd" text is a calendar day, not an instant:
// nothing here goes through local time, so users east and west of UTC see the same days.
import type { DateText, MonthText } from './types';

const DATE_RE = /^(\d{4})-(\d{2})-(\d{2})$/;
const MONTH_RE = /^(\d{4})-(\d{2})$/;

export interface CalendarDay {
  readonly year: number;
  readonly month: number; // 1–12
  readonly day: number; // 1–31
}

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

export function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** Reads a date text; null unless it is a real calendar day. */
export function parseDateText(text: unknown): CalendarDay | null {
  if (typeof text !== 'string') return null;
  const m = DATE_RE.exec(text);
  if (!m) return null;
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

export function isDateText(text: unknown): text is DateText {
  return parseDateText(text) !== null;
}

export function isMonthText(text: unknown): text is MonthText {
  if (typeof text !== 'string') return false;
  const m = MONTH_RE.exec(text);
  return !!m && Number(m[2]) >= 1 && Number(m[2]) <= 12;
}

export function toDateText(d: CalendarDay): DateText {
  return `${pad(d.year, 4)}-${pad(d.month)}-${pad(d.day)}`;
}

/** Adds days through UTC arithmetic, which has no daylight-saving gaps. */
export function addDays(date: DateText, days: number): DateText {
  const d = parseDateText(date);
  if (!d) return date;
  const t = new Date(Date.UTC(d.year, d.month - 1, d.day + days));
  return toDateText({ year: t.getUTCFullYear(), month: t.getUTCMonth() + 1, day: t.getUTCDate() });
}

/** Adds calendar months; a day beyond the target month's end becomes its last day. */
export function addMonths(date: DateText, months: number): DateText {
  const d = parseDateText(date);
  if (!d) return date;
  const index = d.year * 12 + (d.month - 1) + months;
  const year = Math.floor(index / 12);
  const month = (index % 12) + 1;
  return toDateText({ year, month, day: Math.min(d.day, daysInMonth(year, month)) });
}

export function monthOf(date: DateText): MonthText {
  return date.slice(0, 7);
}

/** Steps a month text by a number of months. */
export function addMonthsToMonth(month: MonthText, months: number): MonthText {
  return monthOf(addMonths(`${month}-01`, months));
}

/** Today's calendar date in the user's time zone. */
export function localToday(now: Date = new Date()): DateText {
  return toDateText({ year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() });
}

const SWISS_RE = /^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})$/;

/**
 * A typed date read the Swiss way: "14.12.2026", "1.2.2026" or "14.12.26" (20yy), and a pasted
 * "2026-12-14". Null unless it is a real calendar day. The system locale plays no part.
 */
export function parseSwissDate(text: string): DateText | null {
  const t = String(text ?? '').trim();
  if (isDateText(t)) return t;
  const m = SWISS_RE.exec(t);
  if (!m) return null;
  const year = m[3].length === 2 ? 2000 + Number(m[3]) : Number(m[3]);
  const date = toDateText({ year, month: Number(m[2]), day: Number(m[1]) });
  return isDateText(date) ? date : null;
}

/** A date text as the Swiss write it, "14.12.2026"; anything else unchanged. */
export function swissDate(date: DateText): string {
  const d = parseDateText(date);
  return d ? `${pad(d.day)}.${pad(d.month)}.${pad(d.year, 4)}` : date;
}
