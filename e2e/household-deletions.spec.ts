// Deleting asks first and says what goes with it: an account takes its bookings (incoming
// transfers too), a category leaves its bookings without a category. The overview's bars move
// the report to their month.
import { expect, test, type Page } from '@playwright/test';

const nav = (page: Page, name: string) => page.locator('.sidebar').getByText(name, { exact: true }).click();

test('deletions ask first and take exactly what they say', async ({ page }) => {
  await page.goto('/');
  await page.getByRole('button', { name: 'Loslegen' }).click();
  const editor = page.getByRole('dialog').filter({ has: page.locator('form') });
  const question = page.getByRole('dialog').filter({ has: page.locator('.choice-body') });

  await nav(page, 'Konten');
  for (const [name, type] of [
    ['Privatkonto', 'Privatkonto'],
    ['Sparkonto', 'Sparkonto'],
  ]) {
    await page.getByRole('button', { name: 'Neues Konto' }).click();
    await editor.getByLabel('Name').fill(name);
    await editor.getByLabel('Art').selectOption({ label: type });
    await editor.getByRole('button', { name: 'Speichern' }).click();
  }

  await nav(page, 'Buchungen');
  for (const amount of ['200', '300']) {
    await page.getByRole('button', { name: 'Neue Buchung' }).first().click();
    await editor.getByLabel('Betrag').fill(amount);
    await editor.getByRole('tab', { name: 'Umbuchung' }).click();
    await editor.getByLabel('Auf Konto').selectOption({ label: 'Sparkonto' });
    await editor.getByRole('button', { name: 'Speichern' }).click();
  }
  await page.getByRole('button', { name: 'Neue Buchung' }).first().click();
  await editor.getByLabel('Betrag').fill('45.10');
  await editor.getByRole('button', { name: 'Lebensmittel', exact: true }).click();
  await editor.getByRole('button', { name: 'Speichern' }).click();
  await expect(page.locator('.hh-tx-row')).toHaveCount(3);

  // A category goes, its booking stays without one
  await nav(page, 'Kategorien');
  const groceries = page.locator('.hh-list-row', { hasText: 'Lebensmittel' });
  await expect(groceries.locator('.hh-count')).toHaveText('1 Buchung');
  await groceries.click();
  await editor.getByRole('button', { name: 'Löschen' }).click();
  await expect(question).toContainText('Buchungen bleiben erhalten, verlieren aber diese Kategorie.');
  await question.getByRole('button', { name: 'Löschen' }).click();
  await expect(page.locator('.hh-list-row', { hasText: 'Lebensmittel' })).toHaveCount(0);
  await nav(page, 'Buchungen');
  await expect(page.locator('.hh-tx-row', { hasText: '45.10' })).toContainText('Ohne Kategorie');

  // An account goes with the two transfers into it, after saying so; cancelling keeps everything
  await nav(page, 'Konten');
  await page.locator('.hh-list-row', { hasText: 'Sparkonto' }).click();
  await editor.getByRole('button', { name: 'Konto löschen' }).click();
  await expect(question).toContainText('„Sparkonto“ und 2 zugehörige Buchungen werden endgültig gelöscht.');
  await question.getByRole('button', { name: 'Abbrechen' }).click();
  await expect(page.locator('.hh-list-row')).toHaveCount(2);
  await editor.getByRole('button', { name: 'Konto löschen' }).click();
  await question.getByRole('button', { name: 'Löschen' }).click();
  await expect(page.locator('.hh-list-row')).toHaveCount(1);
  await expect(page.locator('.page-header h1')).toContainText('−45');
  await nav(page, 'Buchungen');
  await expect(page.locator('.hh-tx-row')).toHaveCount(1);

  // The oldest bar of the overview moves the report eleven months back
  await nav(page, 'Monatsreport');
  const bars = page.locator('.hh-history-col');
  await expect(bars).toHaveCount(12);
  const oldest = await bars.first().getAttribute('title');
  await bars.first().click();
  await expect(bars.last()).toHaveAttribute('title', oldest ?? '');
  await expect(page.locator('.hh-report')).toContainText('Noch keine Buchungen');
});
