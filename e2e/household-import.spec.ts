// A bank statement brought in instead of typed: the preview finds the account by its IBAN and the
// booking already typed by hand, a category is changed, the bookings and the balance follow, a
// second import of the same file adds nothing, and the import can be undone as a whole.
import { expect, test, type Page } from '@playwright/test';
import { browserTodayText } from './pages/browser-today';

const IBAN = 'CH9300762011623852957';

function camt(date: string): string {
  const entry = (ref: string, amount: string, sign: 'CRDT' | 'DBIT', details: string) => `
      <Ntry><Amt Ccy="CHF">${amount}</Amt><CdtDbtInd>${sign}</CdtDbtInd><Sts>BOOK</Sts>
        <BookgDt><Dt>${date}</Dt></BookgDt><AcctSvcrRef>${ref}</AcctSvcrRef><NtryDtls>${details}</NtryDtls></Ntry>`;
  const party = (role: 'Dbtr' | 'Cdtr', name: string, ref = '', amount = '') =>
    `<TxDtls>${ref ? `<Refs><AcctSvcrRef>${ref}</AcctSvcrRef></Refs>` : ''}${amount ? `<AmtDtls><TxAmt><Amt Ccy="CHF">${amount}</Amt></TxAmt></AmtDtls>` : ''}<RltdPties><${role}><Nm>${name}</Nm></${role}></RltdPties></TxDtls>`;
  return `<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt><Stmt>
  <Acct><Id><IBAN>${IBAN}</IBAN></Id><Ccy>CHF</Ccy></Acct>
  ${entry('R1', '5000.00', 'CRDT', party('Dbtr', 'Muster Arbeitgeber AG'))}
  ${entry('R2', '87.35', 'DBIT', party('Cdtr', 'Migros Zürich'))}
  ${entry('R3', '1950.00', 'DBIT', party('Cdtr', 'Immo Verwaltung GmbH', 'R3-A', '1800.00') + party('Cdtr', 'EWZ', 'R3-B', '150.00'))}
</Stmt></BkToCstmrStmt></Document>`;
}

const nav = (page: Page, name: string) => page.locator('.sidebar').getByText(name, { exact: true }).click();

async function openImport(page: Page, file: { name: string; mimeType: string; buffer: Buffer }) {
  await nav(page, 'Buchungen');
  await page.getByRole('button', { name: 'Kontoauszug importieren' }).click();
  const dialog = page.getByTestId('statement-import');
  await dialog.locator('input[type="file"]').setInputFiles(file);
  return dialog;
}

test('import a statement, adjust a category, confirm, and see bookings and balance', async ({ page }) => {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto('/');
  await page.getByRole('button', { name: 'Loslegen' }).click();

  // Two accounts; the statement's IBAN belongs to the second.
  await nav(page, 'Konten');
  const editor = page.getByRole('dialog');
  for (const [name, iban] of [['Reserve', ''], ['Lohnkonto', 'CH93 0076 2011 6238 5295 7']]) {
    await page.getByRole('button', { name: 'Neues Konto' }).click();
    await editor.getByLabel('Name').fill(name);
    if (iban) await editor.getByLabel(/^IBAN/).fill(iban);
    await editor.getByLabel(/Anfangssaldo/).fill('1000');
    await editor.getByRole('button', { name: 'Speichern' }).click();
    await expect(editor).toBeHidden();
  }

  // One card payment was typed by hand before the statement came.
  await nav(page, 'Buchungen');
  await page.keyboard.press('Control+n');
  await expect(editor.getByLabel('Betrag')).toBeFocused();
  await page.keyboard.type('87.35');
  await editor.getByLabel('Konto').selectOption({ label: 'Lohnkonto' });
  await editor.getByRole('button', { name: 'Lebensmittel', exact: true }).click();
  await editor.getByLabel('Beschreibung').fill('Migros');
  await editor.getByLabel('Beschreibung').press('Enter');
  await expect(editor).toBeHidden();

  const today = await browserTodayText(page);
  const file = { name: 'auszug.xml', mimeType: 'application/xml', buffer: Buffer.from(camt(today)) };
  const dialog = await openImport(page, file);
  await expect(dialog.getByLabel('Konto', { exact: true })).toHaveValue(await dialog.getByRole('option', { name: 'Lohnkonto' }).getAttribute('value') ?? '');
  const rows = dialog.getByTestId('import-row');
  await expect(rows).toHaveCount(4);
  await expect(dialog).toContainText('4 Einträge · 3 ausgewählt · 1 bereits erfasst');
  const migros = rows.filter({ hasText: 'Migros Zürich' });
  await expect(migros).toContainText('Bereits erfasst');
  await expect(migros.getByRole('checkbox')).not.toBeChecked();
  await rows.filter({ hasText: 'Immo Verwaltung' }).getByLabel('Kategorie').selectOption({ label: 'Wohnen' });
  await page.getByRole('button', { name: '3 Buchungen importieren' }).click();
  await expect(page.locator('.toast').getByText('3 Buchungen importiert')).toBeVisible();

  await expect(page.locator('main')).toContainText('Immo Verwaltung GmbH');
  await expect(page.locator('main')).toContainText('Muster Arbeitgeber AG');
  await nav(page, 'Konten');
  // 1000 + 5000 − 87.35 (typed) − 1800 − 150
  await expect(page.locator('.hh-list-row', { hasText: 'Lohnkonto' })).toContainText('3’962.65');

  // The same file again adds nothing.
  const again = await openImport(page, file);
  await expect(again).toContainText('4 Einträge · 0 ausgewählt · 4 bereits erfasst');
  await expect(page.getByRole('button', { name: '0 Buchungen importieren' })).toBeDisabled();
  await page.getByRole('button', { name: 'Abbrechen' }).click();

  // Undone as a whole from the history.
  await page.getByRole('button', { name: 'Kontoauszug importieren' }).click();
  await page.getByTestId('statement-import').getByRole('button', { name: 'Import löschen' }).click();
  await page.getByRole('dialog').last().getByRole('button', { name: 'Löschen' }).click();
  await expect(page.getByRole('dialog')).toHaveCount(1);
  await expect(page.getByTestId('statement-import')).not.toContainText('Import löschen');
  await page.getByRole('button', { name: 'Abbrechen' }).click();
  await nav(page, 'Konten');
  await expect(page.locator('.hh-list-row', { hasText: 'Lohnkonto' })).toContainText('912.65');

  // A broken file changes nothing and says why.
  const broken = await openImport(page, { name: 'kaputt.csv', mimeType: 'text/csv', buffer: Buffer.from('Datum;Text;Betrag\n01.12.2026;A;abc\n') });
  await expect(broken.getByRole('alert')).toContainText('Zeile 2: Betrag fehlt oder ist ungültig.');
  await expect(page.getByRole('button', { name: /Buchungen? importieren$/ })).toHaveCount(0);
  expect(errors).toEqual([]);
});
