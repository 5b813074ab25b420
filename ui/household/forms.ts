// Rules of the household's entry forms that decide what gets stored.
import { parseAmountInput } from '../core/format';
import type { DateText, MonthText } from '../core/types';
import { monthRange } from './month-stats';

/**
 * The next execution to store when a standing order is edited: what the user entered, else the
 * stored one. Falling back to the start date would book every past execution a second time.
 */
export function nextDateToSave(entered: string, stored: DateText | undefined, startDate: DateText): DateText {
  if (entered) return entered;
  return stored || startDate;
}

/** A new booking's date: today when it lies in the shown month, else that month's first day. */
export function defaultBookingDate(month: MonthText, today: DateText): DateText {
  return today.startsWith(`${month}-`) ? today : monthRange(month).first;
}

/** A typed amount by the strict entry rule; NaN for an empty field or anything that is no amount. */
export function readAmount(text: string): number {
  return text.trim() === '' ? Number.NaN : parseAmountInput(text);
}

/** An opening balance: 0 for an empty field, NaN for a mistyped one so that it is not lost silently. */
export function readOpeningBalance(text: string): number {
  return text.trim() === '' ? 0 : parseAmountInput(text);
}

/** Rounds to cents with halves upward, as bookings are stored. */
export function toCents(value: number): number {
  return Math.floor(value * 100 + 0.5) / 100;
}

/** Bookings that name the account on either side; they go with it when it is deleted. */
export function bookingsOfAccount(
  transactions: readonly { readonly accountId: string; readonly toAccountId?: string }[],
  id: string,
): number {
  let n = 0;
  for (const t of transactions) if (t.accountId === id || t.toAccountId === id) n++;
  return n;
}
