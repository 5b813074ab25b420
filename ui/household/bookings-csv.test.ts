import { describe, expect, it } from 'vitest';
import { lookupOf } from './bookings';
import { bookingsCsv, bookingsCsvName } from './bookings-csv';
import { monthStats } from './month-stats';
import { householdFixture, tx } from './test-support';

/** A strict reader of the written format: ";" cells, CRLF rows, quoted cells with doubled quotes. */
function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        cell += '"';
        i++;
      } else if (c === '"') quoted = false;
      else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === ';') {
      row.push(cell);
      cell = '';
    } else if (c === '\r' && text[i + 1] === '\n') {
      row.push(cell);
      rows.push(row);
      row = [];
      cell = '';
      i++;
    } else cell += c;
  }
  row.push(cell);
  rows.push(row);
  return rows;
}

describe('bookingsCsv', () => {
  const doc = householdFixture();
  const lookup = lookupOf(doc.accounts, doc.categories);

  it('starts with a byte-order mark, separates rows by CRLF and ends without a line break', () => {
    const text = bookingsCsv(monthStats(doc, '2024-05').txs.slice(0, 2), lookup);
    expect(text.startsWith('\uFEFFDatum;Typ;Betrag;Konto;Zielkonto;Kategorie;Beschreibung;Notiz\r\n')).toBe(true);
    expect(text.endsWith('\r\n')).toBe(false);
    expect(text.split('\r\n')).toHaveLength(3);
  });

  it('reads back exactly what was written, quotes, semicolons and line breaks included', () => {
    const tricky = [
      tx({
        type: 'expense',
        amount: 1234.5,
        date: '2024-05-03',
        accountId: 'card',
        categoryId: 'food',
        payee: 'Coop; "Pronto" Bahnhof',
        note: 'zwei\nZeilen',
      }),
      tx({ type: 'transfer', amount: 0.1, date: '2024-05-02', accountId: 'chk', toAccountId: 'sav', note: 'a\rb' }),
      tx({ type: 'income', amount: 5000, date: '2024-05-01', accountId: 'chk', categoryId: 'gone' }),
    ];
    const text = bookingsCsv(tricky, lookup);
    expect(text).toContain('"Coop; ""Pronto"" Bahnhof"');
    expect(parseCsv(text.slice(1))).toEqual([
      ['Datum', 'Typ', 'Betrag', 'Konto', 'Zielkonto', 'Kategorie', 'Beschreibung', 'Notiz'],
      ['2024-05-03', 'Ausgabe', '1234.50', 'Kreditkarte', '', 'Lebensmittel', 'Coop; "Pronto" Bahnhof', 'zwei\nZeilen'],
      ['2024-05-02', 'Umbuchung', '0.10', 'Privatkonto', 'Sparkonto', '', '', 'a\rb'],
      ['2024-05-01', 'Einnahme', '5000.00', 'Privatkonto', '', '', '', ''],
    ]);
  });

  it('names the file after the month', () => {
    expect(bookingsCsvName('2024-05')).toBe('buchungen-2024-05.csv');
  });
});
