// Statement CSV files as Swiss banks export them: a few lines about the account, then a header
// row and one line per booking. Separator, date and number forms are detected and can be chosen
// in the preview; the choice is remembered per account.
import Papa from 'papaparse';
import type { DateText } from '../../core/types';
import type { TextEncoding } from './decode';
import type { Statement, StatementEntry } from './types';
import { StatementError } from './types';

export type Delimiter = ';' | ',' | '\t';
export type DateFormat = 'dd.mm.yyyy' | 'dd.mm.yy' | 'yyyy-mm-dd' | 'dd/mm/yyyy' | 'mm/dd/yyyy';
export type DecimalMark = '.' | ',';

export interface CsvFormat {
  readonly delimiter: Delimiter;
  readonly encoding: TextEncoding;
  readonly dateFormat: DateFormat;
  readonly decimal: DecimalMark;
}

/** Where the header row is and what its columns mean. */
export interface CsvLayout {
  readonly headerRow: number;
  readonly header: readonly string[];
  readonly date: number;
  /** A signed amount column, or separate debit and credit columns. */
  readonly amount?: number;
  readonly debit?: number;
  readonly credit?: number;
  readonly text: readonly number[];
  readonly reference?: number;
  readonly currency?: number;
}

const COLUMN = {
  date: /^(buchungsdatum|buchungstag|datum|date|booking date|transaction date|abschlussdatum|valuta(datum)?|value date)$/i,
  amount: /^(betrag|amount|montant|importo)( \(?[a-z]{3}\)?)?$|^betrag in [a-z]{3}$/i,
  debit: /belastung|lastschrift|debit|soll|ausgang|abgang/i,
  credit: /gutschrift|credit|haben|eingang|zugang/i,
  text: /buchungstext|beschreibung|text|empfänger|auftraggeber|payee|description|details|name|avisierungstext|gegenpartei/i,
  reference: /referenz|reference|mitteilung|zahlungszweck|verwendungszweck/i,
  currency: /^(währung|currency|whg)$/i,
};

function rowsOf(text: string, delimiter: Delimiter): string[][] {
  const parsed = Papa.parse<string[]>(text, { delimiter, skipEmptyLines: false });
  return parsed.data.map((r) => r.map((c) => (c ?? '').trim()));
}

export function detectDelimiter(text: string): Delimiter {
  const lines = text.split(/\r?\n/).filter((l) => l.trim() !== '').slice(0, 30);
  let best: Delimiter = ';';
  let bestScore = -1;
  for (const d of [';', ',', '\t'] as const) {
    const score = Math.max(0, ...lines.map((l) => l.split(d).length - 1));
    if (score > bestScore) {
      best = d;
      bestScore = score;
    }
  }
  return best;
}

/** The header row: the first of the first 30 rows naming a date column and an amount (or debit/credit). */
export function detectLayout(rows: readonly (readonly string[])[]): CsvLayout | null {
  for (let i = 0; i < Math.min(rows.length, 30); i++) {
    const header = rows[i];
    // Booking dates win over value dates when a file has both.
    const dateCols = header.map((h, j) => (COLUMN.date.test(h) ? j : -1)).filter((j) => j >= 0);
    const date = dateCols.find((j) => !/valuta|value/i.test(header[j])) ?? dateCols[0];
    if (date === undefined) continue;
    const find = (re: RegExp) => {
      const j = header.findIndex((h, k) => k !== date && re.test(h));
      return j >= 0 ? j : undefined;
    };
    const amount = find(COLUMN.amount);
    const debit = find(COLUMN.debit);
    const credit = find(COLUMN.credit);
    if (amount === undefined && (debit === undefined || credit === undefined)) continue;
    const used = new Set([date, amount, debit, credit].filter((j): j is number => j !== undefined));
    const reference = find(COLUMN.reference);
    const currency = find(COLUMN.currency);
    const text = header.map((h, j) => (!used.has(j) && j !== reference && j !== currency && COLUMN.text.test(h) ? j : -1)).filter((j) => j >= 0);
    return {
      headerRow: i,
      header,
      date,
      ...(amount !== undefined ? { amount } : { debit, credit }),
      text,
      ...(reference !== undefined ? { reference } : {}),
      ...(currency !== undefined ? { currency } : {}),
    };
  }
  return null;
}

const DATE_FORMS: readonly { format: DateFormat; re: RegExp }[] = [
  { format: 'dd.mm.yyyy', re: /^\d{1,2}\.\d{1,2}\.\d{4}$/ },
  { format: 'dd.mm.yy', re: /^\d{1,2}\.\d{1,2}\.\d{2}$/ },
  { format: 'yyyy-mm-dd', re: /^\d{4}-\d{2}-\d{2}/ },
  { format: 'dd/mm/yyyy', re: /^\d{1,2}\/\d{1,2}\/\d{4}$/ },
];

export function detectDateFormat(cells: readonly string[]): DateFormat {
  const sample = cells.filter((c) => c !== '').slice(0, 200);
  for (const { format, re } of DATE_FORMS) {
    if (sample.length > 0 && sample.every((c) => re.test(c))) {
      // Slashes are day first in Switzerland, unless a second part above 12 says otherwise.
      if (format === 'dd/mm/yyyy' && sample.some((c) => Number(c.split('/')[1]) > 12)) return 'mm/dd/yyyy';
      return format;
    }
  }
  return 'dd.mm.yyyy';
}

export function detectDecimal(cells: readonly string[]): DecimalMark {
  const sample = cells.filter((c) => /\d/.test(c)).slice(0, 200);
  const comma = sample.filter((c) => /,\d{1,2}$/.test(c)).length;
  const point = sample.filter((c) => /\.\d{1,2}$/.test(c)).length;
  return comma > point ? ',' : '.';
}

export function parseDate(cell: string, format: DateFormat): DateText | null {
  const t = cell.trim();
  const iso = /^(\d{4})-(\d{2})-(\d{2})/.exec(t);
  const parts = format === 'yyyy-mm-dd' ? (iso ? [iso[1], iso[2], iso[3]] : []) : t.split(/[./]/);
  if (parts.length !== 3) return null;
  const n = parts.map(Number);
  const [year, m, d] = format === 'yyyy-mm-dd' ? n : format === 'mm/dd/yyyy' ? [n[2], n[0], n[1]] : [n[2], n[1], n[0]];
  const y = format === 'dd.mm.yy' && year < 100 ? year + (year < 70 ? 2000 : 1900) : year;
  if (![y, m, d].every(Number.isInteger) || m < 1 || m > 12 || d < 1 || y < 1900 || y > 2200) return null;
  if (d > new Date(Date.UTC(y, m, 0)).getUTCDate()) return null;
  return `${String(y).padStart(4, '0')}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`;
}

/** "1'234.50", "-1.234,50", "1 234,50 CHF", "(12.00)"; null when it is no number. */
export function parseCsvAmount(cell: string, decimal: DecimalMark): number | null {
  let t = cell.replace(/[A-Za-z\s\u00a0\u202f'’]/g, '');
  if (t === '') return null;
  let negative = false;
  if (/^\(.*\)$/.test(t)) {
    negative = true;
    t = t.slice(1, -1);
  }
  if (t.endsWith('-')) {
    negative = true;
    t = t.slice(0, -1);
  }
  if (t.startsWith('-') || t.startsWith('\u2212')) {
    negative = !negative;
    t = t.slice(1);
  } else if (t.startsWith('+')) t = t.slice(1);
  t = decimal === ',' ? t.replace(/\./g, '').replace(',', '.') : t.replace(/,/g, '');
  if (!/^\d+(\.\d+)?$/.test(t)) return null;
  const v = Number(t);
  return negative ? -v : v;
}

export interface CsvGuess {
  readonly format: CsvFormat;
  readonly layout: CsvLayout;
}

export function detectCsv(text: string, encoding: TextEncoding): CsvGuess {
  const delimiter = detectDelimiter(text);
  const rows = rowsOf(text, delimiter);
  const layout = detectLayout(rows);
  if (!layout) throw new StatementError('Keine Kopfzeile mit Datum und Betrag gefunden. Bitte Trennzeichen wählen oder eine andere Datei verwenden.');
  const body = rows.slice(layout.headerRow + 1).filter((r) => r.some((c) => c !== ''));
  const amounts = body.flatMap((r) => [layout.amount, layout.debit, layout.credit].filter((j): j is number => j !== undefined).map((j) => r[j] ?? ''));
  return {
    format: { delimiter, encoding, dateFormat: detectDateFormat(body.map((r) => r[layout.date] ?? '')), decimal: detectDecimal(amounts) },
    layout,
  };
}

/** The bookings of a CSV statement; any line that cannot be read stops the import with its line number. */
export function parseStatementCsv(text: string, format: CsvFormat, currency: string): Statement & { layout: CsvLayout } {
  const rows = rowsOf(text, format.delimiter);
  const layout = detectLayout(rows);
  if (!layout) throw new StatementError('Keine Kopfzeile mit Datum und Betrag gefunden. Bitte Trennzeichen wählen oder eine andere Datei verwenden.');
  const entries: StatementEntry[] = [];
  for (let i = layout.headerRow + 1; i < rows.length; i++) {
    const r = rows[i];
    if (r.every((c) => c === '')) continue;
    const line = i + 1;
    const dateCell = r[layout.date] ?? '';
    // Closing lines ("Saldo", "Total") carry no booking date.
    if (dateCell === '' && /saldo|total|summe/i.test(r.join(' '))) continue;
    const date = parseDate(dateCell, format.dateFormat);
    if (!date) throw new StatementError(`Zeile ${line}: Datum «${dateCell}» passt nicht zum Format ${format.dateFormat}.`);
    let amount: number | null;
    if (layout.amount !== undefined) amount = parseCsvAmount(r[layout.amount] ?? '', format.decimal);
    else {
      const debit = parseCsvAmount(r[layout.debit!] ?? '', format.decimal);
      const credit = parseCsvAmount(r[layout.credit!] ?? '', format.decimal);
      amount = debit === null && credit === null ? null : (credit === null ? 0 : Math.abs(credit)) - (debit === null ? 0 : Math.abs(debit));
    }
    if (amount === null) throw new StatementError(`Zeile ${line}: Betrag fehlt oder ist ungültig.`);
    const texts = layout.text.map((j) => r[j] ?? '').filter(Boolean);
    entries.push({
      date,
      amount,
      currency: (layout.currency !== undefined ? r[layout.currency] : '') || currency,
      counterparty: texts[0] ?? '',
      reference: layout.reference !== undefined ? (r[layout.reference] ?? '') : texts.slice(1).join(' '),
    });
  }
  return { entries, pending: 0, layout };
}
