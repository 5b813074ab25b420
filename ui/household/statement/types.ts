// One entry of a bank statement, whatever file it came from, before it becomes a booking.
import type { DateText } from '../../core/types';

export interface StatementEntry {
  /** Booking date at the bank. */
  readonly date: DateText;
  /** Signed: credits positive, debits negative, in `currency`. */
  readonly amount: number;
  readonly currency: string;
  readonly counterparty: string;
  /** Payment reference or booking text. */
  readonly reference: string;
  /** The bank's own reference of the entry (camt AcctSvcrRef or NtryRef), when it gives one. */
  readonly bankRef?: string;
}

export interface Statement {
  /** The statement's account, when the file names one. */
  readonly iban?: string;
  readonly currency?: string;
  readonly entries: readonly StatementEntry[];
  /** Entries not yet booked at the bank (pending), left out. */
  readonly pending: number;
}

/** A file that cannot be read, with a German message that names the line or element. */
export class StatementError extends Error {}
