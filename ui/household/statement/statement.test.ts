// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Category, Transaction } from '../../core/types';
import { isCamt, parseCamt } from './camt';
import { detectCsv, parseCsvAmount, parseDate, parseStatementCsv } from './csv';
import { decodeStatement, detectEncoding } from './decode';
import { proposeBookings } from './match';
import { StatementError } from './types';

const fixture = (name: string) => readFileSync(join(import.meta.dirname, 'fixtures', name));
const text = (name: string) => decodeStatement(new Uint8Array(fixture(name)));

describe('camt statements', () => {
  it('reads credits, debits, a batch of payments and a payment in euros booked in francs', () => {
    const source = text('camt053-2009.xml');
    expect(isCamt(source)).toBe(true);
    const s = parseCamt(source);
    expect(s.iban).toBe('CH9300762011623852957');
    expect(s.pending).toBe(1);
    expect(s.entries).toEqual([
      { date: '2026-11-25', amount: 6450, currency: 'CHF', counterparty: 'Muster Arbeitgeber AG', reference: 'Lohn November', bankRef: 'REF-0001' },
      { date: '2026-11-26', amount: -87.35, currency: 'CHF', counterparty: 'Migros Zürich', reference: 'Debitkarte 26.11.2026', bankRef: 'REF-0002' },
      { date: '2026-11-27', amount: -1800, currency: 'CHF', counterparty: 'Immo Verwaltung GmbH', reference: '210000000003139471430009017', bankRef: 'REF-0003-A' },
      { date: '2026-11-27', amount: -150, currency: 'CHF', counterparty: 'EWZ Elektrizitätswerk', reference: 'Strom Oktober', bankRef: 'REF-0003-B' },
      { date: '2026-11-28', amount: -94.1, currency: 'CHF', counterparty: 'Hotel Bellevue Como', reference: '', bankRef: 'REF-0004' },
    ]);
  });

  it('reads the 2019 layout of a euro account', () => {
    const s = parseCamt(text('camt053-2019.xml'));
    expect(s).toMatchObject({ iban: 'CH5604835012345678009', currency: 'EUR', pending: 0 });
    expect(s.entries).toEqual([
      { date: '2026-11-20', amount: 250, currency: 'EUR', counterparty: 'Marie Dubois', reference: 'Anteil Ferienwohnung', bankRef: 'E-77' },
    ]);
  });

  it.each([
    ['<Document><BkToCstmrStmt><Stmt>', /kein gültiges XML/],
    ['<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.052.001.02"><BkToCstmrAcctRpt/></Document>', /Element <BkToCstmrStmt> fehlt/],
    [
      '<Document><BkToCstmrStmt><Stmt><Ntry><Amt Ccy="CHF">12,50</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-01-02</Dt></BookgDt></Ntry></Stmt></BkToCstmrStmt></Document>',
      /Buchung 1 <Ntry>: Betrag «12,50» in <Amt> ist ungültig/,
    ],
    [
      '<Document><BkToCstmrStmt><Stmt><Ntry><Amt Ccy="CHF">12.50</Amt><CdtDbtInd>DBIT</CdtDbtInd></Ntry></Stmt></BkToCstmrStmt></Document>',
      /Buchungsdatum <BookgDt> fehlt/,
    ],
  ])('refuses %s naming what is wrong', (source, message) => {
    expect(() => parseCamt(source)).toThrow(StatementError);
    expect(() => parseCamt(source)).toThrow(message);
  });
});

describe('CSV statements', () => {
  it('finds the header under the account lines, debit and credit columns and Swiss numbers', () => {
    const source = text('raiffeisen-like.csv');
    const guess = detectCsv(source, 'utf-8');
    expect(guess.format).toEqual({ delimiter: ';', encoding: 'utf-8', dateFormat: 'dd.mm.yyyy', decimal: '.' });
    expect(guess.layout.headerRow).toBe(3);
    const s = parseStatementCsv(source, guess.format, 'CHF');
    expect(s.entries.map((e) => [e.date, e.amount, e.counterparty])).toEqual([
      ['2026-11-25', 6450, 'Lohn November Muster Arbeitgeber AG'],
      ['2026-11-26', -87.35, 'Migros Zürich'],
      ['2026-11-27', -1800, 'Immo Verwaltung GmbH; Miete Dezember'],
    ]);
  });

  it('reads commas as decimal marks, quoted quotes and ISO dates', () => {
    const source = text('bank-comma.csv');
    const guess = detectCsv(source, 'utf-8');
    expect(guess.format).toMatchObject({ delimiter: ',', dateFormat: 'yyyy-mm-dd', decimal: ',' });
    const s = parseStatementCsv(source, guess.format, 'CHF');
    expect(s.entries).toEqual([
      { date: '2026-11-26', amount: -87.35, currency: 'CHF', counterparty: 'Migros Zurich', reference: 'KARTE 1234' },
      { date: '2026-11-28', amount: -94.1, currency: 'CHF', counterparty: 'Hotel "Bellevue" Como', reference: '' },
    ]);
  });

  it('reads a Windows-1252 file and two-digit years', () => {
    const bytes = new Uint8Array(fixture('cp1252.csv'));
    expect(detectEncoding(bytes)).toBe('windows-1252');
    const source = decodeStatement(bytes);
    const s = parseStatementCsv(source, detectCsv(source, 'windows-1252').format, 'CHF');
    expect(s.entries[0]).toMatchObject({ date: '2026-12-01', amount: -312.4, counterparty: 'Zürich Versicherung' });
  });

  it('names the line that cannot be read', () => {
    const source = 'Datum;Text;Betrag\n01.12.2026;A;-1.00\n31.02.2026;B;-2.00\n';
    expect(() => parseStatementCsv(source, detectCsv(source, 'utf-8').format, 'CHF')).toThrow('Zeile 3: Datum «31.02.2026» passt nicht zum Format dd.mm.yyyy.');
    const noAmount = 'Datum;Text;Betrag\n01.12.2026;A;abc\n';
    expect(() => parseStatementCsv(noAmount, detectCsv(noAmount, 'utf-8').format, 'CHF')).toThrow('Zeile 2: Betrag fehlt oder ist ungültig.');
    expect(() => detectCsv('a;b\n1;2\n', 'utf-8')).toThrow(/Keine Kopfzeile/);
  });

  it.each([
    ["1'234.50", '.', 1234.5],
    ['1’234.50', '.', 1234.5],
    ['-1.234,50', ',', -1234.5],
    ['1 234,50 CHF', ',', 1234.5],
    ['(12.00)', '.', -12],
    ['12.00-', '.', -12],
    ['', '.', null],
    ['1.2.3', '.', null],
  ] as const)('amount %s with %s is %s', (cell, mark, value) => {
    expect(parseCsvAmount(cell, mark)).toBe(value);
  });

  it.each([
    ['05/12/2026', 'dd/mm/yyyy', '2026-12-05'],
    ['12/05/2026', 'mm/dd/yyyy', '2026-12-05'],
    ['29.02.2024', 'dd.mm.yyyy', '2024-02-29'],
    ['29.02.2026', 'dd.mm.yyyy', null],
    ['2026-13-01', 'yyyy-mm-dd', null],
  ] as const)('date %s as %s is %s', (cell, format, date) => {
    expect(parseDate(cell, format)).toBe(date);
  });
});

describe('proposed bookings', () => {
  const categories: Category[] = [
    { id: 'food', name: 'Lebensmittel', kind: 'expense', icon: 'tag' },
    { id: 'salary', name: 'Lohn', kind: 'income', icon: 'tag' },
    { id: 'home', name: 'Wohnen', kind: 'expense', icon: 'tag' },
  ];
  const booking = (over: Partial<Transaction>): Transaction => ({
    id: 't', type: 'expense', amount: 1, date: '2026-11-01', accountId: 'acc', createdAt: '2026-11-01T00:00:00.000Z', ...over,
  });
  const entries = parseCamt(text('camt053-2009.xml')).entries;

  it('finds a booking typed by hand as the twin of its entry, once, and proposes categories', () => {
    const typed = [
      booking({ id: 'hand', amount: 87.35, date: '2026-11-24', payee: 'Migros', categoryId: 'food' }),
      booking({ id: 'rent-old', amount: 1800, date: '2026-10-27', payee: 'Immo Verwaltung GmbH', categoryId: 'home' }),
    ];
    const proposed = proposeBookings(entries, 'acc', typed, categories, [{ match: 'arbeitgeber', categoryId: 'salary' }], 'CHF');
    expect(proposed.map((p) => [p.type, p.amount, p.categoryId, p.duplicateOf])).toEqual([
      ['income', 6450, 'salary', undefined],
      ['expense', 87.35, 'food', 'hand'],
      ['expense', 1800, 'home', undefined],
      ['expense', 150, undefined, undefined],
      ['expense', 94.1, undefined, undefined],
    ]);
  });

  it('marks every entry of a statement imported before by its bank reference', () => {
    const imported = entries.map((e, i) =>
      booking({ id: `i${i}`, type: e.amount >= 0 ? 'income' : 'expense', amount: Math.abs(e.amount), date: e.date, payee: e.counterparty, bankRef: e.bankRef }),
    );
    const again = proposeBookings(entries, 'acc', imported, categories, [], 'CHF');
    expect(again.map((p) => p.duplicateOf)).toEqual(['i0', 'i1', 'i2', 'i3', 'i4']);
    // On another account nothing is a duplicate.
    expect(proposeBookings(entries, 'other', imported, categories, [], 'CHF').some((p) => p.duplicateOf)).toBe(false);
  });

  it('keeps a booking in another currency out with the reason', () => {
    const [euro] = proposeBookings(parseCamt(text('camt053-2019.xml')).entries, 'acc', [], categories, [], 'CHF');
    expect(euro.problem).toBe('Betrag in EUR: Buchungen werden in CHF geführt.');
  });
});
