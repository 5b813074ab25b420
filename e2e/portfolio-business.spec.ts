// The business book with the sample's positions: figures, currency switch, risk and the PDF report.
import { execFileSync } from 'node:child_process';
import { expect, test } from '@playwright/test';
import { ShellPage } from './pages/shell';
import { signInThroughService } from './pages/service-session';

test('the book in figures, in another currency, its risk and its PDF report', async ({ page, request }, info) => {
  const shell = new ShellPage(page);
  const errors = shell.watchErrors();
  await shell.open();
  await shell.loadSample();
  await shell.switchEdition('BUSINESS');
  // Signed in, the edition is locked: the switch must be stored first.
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"edition":"business"');
  await signInThroughService(page, request, 'buch');
  await shell.go('portfolio');

  const book = page.getByTestId('business-portfolio');
  await expect(book.getByText('Wert', { exact: true })).toBeVisible();
  // Every listed position gets its value once the quotes are in.
  await expect(book.locator('.pf-narrative')).toContainText('Positionen liegen im Plus.');
  await expect(book.getByTestId('pf-returns')).toContainText('Zeitgewichtet');

  await book.getByRole('tab', { name: 'Positionen' }).click();
  await expect(book.locator('tr[data-symbol="NESN.SW"] [data-figure="qty"]')).toHaveText('40');
  const chfValue = await book.getByTestId('pf-total').textContent();

  await book.getByRole('button', { name: 'USD', exact: true }).click();
  await expect(book.locator('.pf-title-currency')).toHaveText('USD');
  await expect(book.getByTestId('pf-total')).not.toHaveText(chfValue ?? '');
  await expect(book.locator('th', { hasText: 'WERT USD' })).toBeVisible();

  await book.getByRole('tab', { name: 'Risiko' }).click();
  await expect(book.getByText('Volatilität p.a.')).toBeVisible({ timeout: 20_000 });
  await expect(book.getByText('Aktien −20 %')).toBeVisible();
  await expect(book.getByText('Korrelationen (1 Jahr)')).toBeVisible();

  const download = page.waitForEvent('download');
  await book.getByRole('button', { name: 'PDF-Bericht' }).click();
  const file = info.outputPath('bericht.pdf');
  const pdf = await download;
  expect(pdf.suggestedFilename()).toMatch(/^Eigenes Portfolio-\d{4}-\d{2}-\d{2}\.pdf$/);
  await pdf.saveAs(file);
  const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
  expect(text).toContain('VERMÖGENSBERICHT');
  expect(text).toContain('Nestlé SA');
  expect(text).toMatch(/Seite 1 von \d/);
  expect(errors).toEqual([]);
});
