// The yearly tax return: the documents checklist, figures from the bookings, balances and the
// securities list at year end, and that list as CSV.
import type { Account, Category, PersistedDocument, Position, Transaction } from '../core/types';
import { accountBalances } from '../household/balances';
import { csvCell } from '../household/bookings-csv';
import { quantityAt } from '../portfolio/cost-basis';
import { ZERO_QUANTITY } from '../portfolio/cost-basis';
import { plainDecimal } from '../portfolio/entry-forms';
import { pensionTransfersOf } from './pension';

export interface TaxDocument {
  readonly id: string;
  readonly label: string;
  readonly hint: string;
}

export const TAX_DOCUMENTS: readonly TaxDocument[] = [
  { id: 'lohnausweis', label: 'Lohnausweis', hint: 'vom Arbeitgeber, meist im Januar' },
  { id: 'bank', label: 'Zins- und Saldobestätigungen', hint: 'alle Konten per 31. Dezember' },
  { id: 'wertschriften', label: 'Wertschriftenverzeichnis', hint: 'Depotauszug oder Export unten' },
  { id: '3a', label: 'Bescheinigung Säule 3a', hint: 'von Bank oder Versicherung' },
  { id: 'pk', label: 'Bestätigung PK-Einkauf', hint: 'falls eingekauft' },
  { id: 'krankheit', label: 'Krankheits- und Zahnarztkosten', hint: 'Selbstbehalt, Franchise, nicht gedeckte Kosten' },
  { id: 'praemien', label: 'Krankenkassenprämien', hint: 'Prämienübersicht der Versicherung' },
  { id: 'beruf', label: 'Berufsauslagen', hint: 'Arbeitsweg, Weiterbildung, auswärtige Verpflegung' },
  { id: 'spenden', label: 'Spendenbescheinigungen', hint: 'an steuerbefreite Organisationen' },
  { id: 'kinder', label: 'Kinderbetreuung', hint: 'Kita, Tagesschule, Tageseltern' },
  { id: 'liegenschaft', label: 'Hypothekarzinsen und Unterhalt', hint: 'Zinsausweis der Bank, Rechnungen' },
  { id: 'schulden', label: 'Schulden und Schuldzinsen', hint: 'Kredite, Darlehen per 31. Dezember' },
];

/** The tax years to choose from: this year and the three before. */
export function taxYearChoices(year: number): number[] {
  return [year, year - 1, year - 2, year - 3];
}

export interface BookingFigure {
  readonly label: string;
  readonly amount: number;
}

const CATEGORY_FIGURES: readonly { readonly category: string; readonly label: string }[] = [
  { category: 'Gesundheit', label: 'Krankheitskosten (Kategorie Gesundheit)' },
  { category: 'Krankenkasse', label: 'Krankenkassenprämien' },
  { category: 'Steuern', label: 'Bezahlte Steuern' },
  { category: 'Geschenke', label: 'Geschenke und Spenden' },
];

/** The year's figures from the bookings; a missing category gives 0. */
export function bookingFigures(
  doc: { readonly accounts: readonly Account[]; readonly categories: readonly Category[]; readonly transactions: readonly Transaction[] },
  year: number,
): BookingFigure[] {
  const prefix = `${year}-`;
  const sums = new Map<string, number>();
  const ids = CATEGORY_FIGURES.map((f) => doc.categories.find((c) => c.name === f.category)?.id);
  for (const t of doc.transactions) {
    if (t.type !== 'expense' || t.categoryId === undefined || !t.date.startsWith(prefix)) continue;
    sums.set(t.categoryId, (sums.get(t.categoryId) ?? 0) + t.amount);
  }
  return [
    ...CATEGORY_FIGURES.map((f, i) => ({ label: f.label, amount: ids[i] === undefined ? 0 : (sums.get(ids[i]!) ?? 0) })),
    { label: 'Einzahlungen Säule 3a', amount: pensionTransfersOf(doc.accounts, doc.transactions, year) },
  ];
}

/** Every account that is not archived with its balance at 31 December of `year`. */
export function yearEndBalances(doc: Pick<PersistedDocument, 'accounts' | 'transactions'>, year: number): { account: Account; balance: number }[] {
  const balances = accountBalances(doc.accounts, doc.transactions, `${year}-12-31`);
  return doc.accounts.filter((a) => !a.archived).map((account) => ({ account, balance: balances.get(account.id) ?? 0 }));
}

export interface SecurityHeld {
  readonly position: Position;
  readonly quantity: number;
}

/** The positions held at 31 December of `year`, in document order. */
export function securitiesList(positions: readonly Position[], year: number): SecurityHeld[] {
  const out: SecurityHeld[] = [];
  for (const position of positions) {
    const quantity = quantityAt(position, `${year}-12-31`);
    if (Math.abs(quantity) > ZERO_QUANTITY) out.push({ position, quantity });
  }
  return out;
}

export const SECURITIES_CSV_HEADER = 'Valor/Symbol;Bezeichnung;Währung;Anzahl per 31.12.';

/** The name always stands in double quotes; quotes inside it are doubled by the CSV cell writer. */
function quotedName(name: string): string {
  return /[";\r\n]/.test(name) ? csvCell(name) : `"${name}"`;
}

/** The securities list for the tax return: one line per position, no final line feed. */
export function securitiesCsv(rows: readonly SecurityHeld[]): string {
  return [
    SECURITIES_CSV_HEADER,
    ...rows.map((r) => [csvCell(r.position.symbol), quotedName(r.position.name), csvCell(r.position.currency), plainDecimal(r.quantity)].join(';')),
  ].join('\n');
}

export function securitiesCsvName(year: number): string {
  return `wertschriften-${year}.csv`;
}

/** The tax administration's price list with the year-end tax values of securities. */
export const ESTV_PRICE_LIST_URL = 'https://www.ictax.admin.ch';
