// The bookings export: semicolon-separated, CRLF rows, UTF-8 with a byte-order mark for spreadsheets.
import type { MonthText, Transaction } from '../core/types';
import { transactionTypeLabel } from './household-types';
import type { Lookup } from './bookings';

export const CSV_HEADER = ['Datum', 'Typ', 'Betrag', 'Konto', 'Zielkonto', 'Kategorie', 'Beschreibung', 'Notiz'];

export function csvCell(value: string): string {
  // A lone carriage return would end the row in spreadsheet programs, so it is quoted as well.
  return /[";\r\n]/.test(value) ? `"${value.replace(/"/g, '""')}"` : value;
}

export function bookingsCsv(shown: readonly Transaction[], lookup: Lookup): string {
  const rows = [CSV_HEADER];
  for (const t of shown) {
    rows.push([
      t.date,
      transactionTypeLabel(t.type),
      t.amount.toFixed(2),
      lookup.accounts.get(t.accountId)?.name ?? '',
      (t.toAccountId !== undefined && lookup.accounts.get(t.toAccountId)?.name) || '',
      (t.categoryId !== undefined && lookup.categories.get(t.categoryId)?.name) || '',
      t.payee ?? '',
      t.note ?? '',
    ]);
  }
  return '\uFEFF' + rows.map((r) => r.map(csvCell).join(';')).join('\r\n');
}

export function bookingsCsvName(month: MonthText): string {
  return `buchungen-${month}.csv`;
}
