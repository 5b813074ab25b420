// A household kept from scratch: accounts, bookings by keyboard, a standing order dated months
// back, the monthly report of its first month and the CSV of the bookings.
import { expect, test, type Page } from '@playwright/test';
import { readFile } from 'node:fs/promises';
import { browserToday } from './pages/browser-today';

const shots = process.env.KESTREL_SHOTS;

/** The booking editor, opened with Ctrl+N. */
const bookingEditor = (page: Page) => {
  const dialog = page.getByRole('dialog');
  return {
    dialog,
    async open() {
      await page.keyboard.press('Control+n');
      await expect(dialog.getByRole('heading', { name: 'Neue Buchung' })).toBeVisible();
      await expect(dialog.getByLabel('Betrag')).toBeFocused();
    },
    async type(kind: 'Ausgabe' | 'Einnahme' | 'Umbuchung') {
      await dialog.getByRole('tab', { name: kind }).click();
    },
    async chip(name: string) {
      await dialog.getByRole('button', { name, exact: true }).click();
    },
  };
};

const nav = (page: Page, name: string) => page.locator('.sidebar').getByText(name, { exact: true }).click();

const pad = (n: number) => String(n).padStart(2, '0');

test('a household kept from its first booking to the monthly report and the CSV', async ({ page }) => {
  await page.goto('/');
  await page.getByRole('button', { name: 'Loslegen' }).click();

  // Accounts
  await nav(page, 'Konten');
  await page.getByRole('button', { name: 'Konto erstellen' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Name').fill('Privatkonto');
  await dialog.getByLabel(/Anfangssaldo/).fill('1’000.00');
  await dialog.getByRole('button', { name: 'Speichern' }).click();
  await page.getByRole('button', { name: 'Neues Konto' }).click();
  await dialog.getByLabel('Name').fill('Sparkonto');
  await dialog.getByLabel('Art').selectOption({ label: 'Sparkonto' });
  await dialog.getByRole('button', { name: 'Speichern' }).click();
  await expect(page.locator('.page-header h1')).toContainText('1’000');

  // Income, expense and transfer with the keyboard
  await nav(page, 'Buchungen');
  const editor = bookingEditor(page);
  await editor.open();
  await page.keyboard.type('5’000');
  await editor.type('Einnahme');
  await editor.chip('Lohn');
  await dialog.getByLabel('Beschreibung').fill('Lohn Mai');
  await dialog.getByLabel('Beschreibung').press('Enter');
  await expect(page.locator('.toast').getByText('Buchung erfasst')).toBeVisible();

  await editor.open();
  await page.keyboard.type('1,234.50');
  await expect(dialog.getByText('Ungültiger Betrag')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Speichern' })).toBeDisabled();
  await dialog.getByLabel('Betrag').fill('');
  await page.keyboard.type('12,345');
  await editor.chip('Lebensmittel');
  await dialog.getByLabel('Beschreibung').fill('Migros; "Bio"');
  await page.keyboard.press('Enter');
  await expect(dialog).toBeHidden();

  await editor.open();
  await page.keyboard.type('1000');
  await editor.type('Umbuchung');
  await dialog.getByLabel('Auf Konto').selectOption({ label: 'Sparkonto' });
  await dialog.getByLabel('Betrag').press('Enter');
  await expect(dialog).toBeHidden();

  const rows = page.locator('.hh-tx-row');
  await expect(rows).toHaveCount(3);
  await expect(page.locator('.hh-summary')).toContainText('3 Buchungen · Einnahmen CHF 5’000.00 · Ausgaben CHF 12.35');
  await page.getByPlaceholder('Suchen').fill('12.35');
  await expect(rows).toHaveCount(1);
  await page.getByPlaceholder('Suchen').fill('');

  // CSV of the shown month
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'CSV' }).click();
  const file = await download;
  const t = await browserToday(page);
  expect(file.suggestedFilename()).toBe(`buchungen-${t.year}-${pad(t.month)}.csv`);
  const csv = await readFile(await file.path(), 'utf8');
  expect(csv.charCodeAt(0)).toBe(0xfeff);
  const lines = csv.slice(1).split('\r\n');
  expect(lines[0]).toBe('Datum;Typ;Betrag;Konto;Zielkonto;Kategorie;Beschreibung;Notiz');
  expect(lines).toContain(`${t.year}-${pad(t.month)}-${pad(t.day)};Ausgabe;12.35;Privatkonto;;Lebensmittel;"Migros; ""Bio""";`);
  expect(lines).toHaveLength(4);
  await expect(page.locator('.toast').getByText('CSV exportiert')).toBeVisible();

  // A standing order that started three months ago books its past executions at once
  const back = new Date(Date.UTC(t.year, t.month - 1 - 3, 15));
  const startDate = `${back.getUTCFullYear()}-${pad(back.getUTCMonth() + 1)}-15`;
  const due = 3 + (t.day >= 15 ? 1 : 0);
  await nav(page, 'Daueraufträge');
  await page.getByRole('button', { name: 'Dauerauftrag anlegen' }).click();
  await dialog.getByLabel('Bezeichnung').fill('Miete');
  await dialog.getByLabel(/Betrag/).fill('1’500');
  await dialog.getByLabel('Erste Ausführung').fill(startDate);
  await dialog.getByRole('button', { name: 'Speichern' }).click();
  await expect(page.locator('.toast').getByText(`${due} fällige Buchungen erfasst`)).toBeVisible();
  await expect(page.locator('.hh-recurring .figure').nth(1)).toContainText('1’500');

  // Saving it again with the next execution left empty books nothing twice
  await page.locator('.hh-list-row', { hasText: 'Miete' }).click();
  await dialog.getByLabel('Nächste Ausführung').fill('');
  await dialog.getByRole('button', { name: 'Speichern' }).click();
  await expect(dialog).toBeHidden();

  // Its first month in the bookings (once, not twice) and in the report
  await nav(page, 'Buchungen');
  for (let i = 0; i < 3; i++) await page.getByRole('button', { name: 'Vorheriger Monat' }).click();
  await expect(rows).toHaveCount(1);
  await expect(rows.first()).toContainText('Miete');
  await expect(rows.first()).toContainText('Dauerauftrag');

  await nav(page, 'Monatsreport');
  const figures = page.locator('.hh-report .figure');
  await expect(figures.nth(1)).toContainText('1’500');
  await expect(figures.nth(3)).toContainText('Sparquote –');
  const sankey = page.getByRole('img', { name: 'Sankey-Diagramm des Geldflusses' });
  await expect(sankey).toBeVisible();
  await expect(sankey).toContainText('Aus Reserven');
  await expect(page.locator('.hh-report')).toContainText('Ausgaben nach Kategorie');
  await page.getByPlaceholder('Was war besonders in diesem Monat?').fill('Umzug ');
  if (shots) {
    await page.screenshot({ path: `${shots}/household-report.png`, fullPage: true });
    await sankey.screenshot({ path: `${shots}/household-sankey.png` });
  }

  // The current month's report: income, savings and what is left
  await page.getByRole('button', { name: 'Heute' }).click();
  await expect(figures.nth(0)).toContainText('5’000');
  await expect(figures.nth(2)).toContainText('1’000');
  await expect(sankey).toContainText('→ Sparkonto');
  if (shots) await sankey.screenshot({ path: `${shots}/household-sankey-now.png` });

  // The note stayed with its month, exactly as typed
  for (let i = 0; i < 3; i++) await page.getByRole('button', { name: 'Vorheriger Monat' }).click();
  await expect(page.getByPlaceholder('Was war besonders in diesem Monat?')).toHaveValue('Umzug ');
});
