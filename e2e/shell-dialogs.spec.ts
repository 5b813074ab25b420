import { expect, test } from '@playwright/test';
import { SettingsPage } from './pages/settings';
import { ShellPage } from './pages/shell';

test('Ctrl+N opens the booking editor in both editions, but not while an editor is open', async ({ page }) => {
  const shell = new ShellPage(page);
  await shell.open();
  await shell.loadSample();
  for (const edition of ['PRIVAT', 'BUSINESS'] as const) {
    await shell.switchEdition(edition);
    await page.keyboard.press('Control+n');
    await expect(shell.dialog('Neue Buchung')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(shell.dialogs).toHaveCount(0);
  }
  await page.keyboard.press('Control+Shift+N');
  await expect(shell.dialog('Neue Buchung')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(shell.dialogs).toHaveCount(0);

  // With an editor open Ctrl+N neither opens another nor starts the open form afresh.
  await shell.switchEdition('PRIVAT');
  await shell.sidebar.getByRole('button', { name: 'Neue Buchung' }).click();
  const form = shell.dialog('Neue Buchung').locator('.editor-form');
  await form.evaluate((el) => el.setAttribute('data-marked', 'yes'));
  await page.keyboard.press('Control+n');
  await expect(shell.dialogs).toHaveCount(1);
  await expect(form).toHaveAttribute('data-marked', 'yes');
  await shell.dialog('Neue Buchung').getByRole('button', { name: 'Schliessen' }).click();
  await expect(shell.dialogs).toHaveCount(0);
});

test('Escape closes a confirmation and the editor beneath it, and counts as a refusal', async ({ page }) => {
  const shell = new ShellPage(page);
  const settings = new SettingsPage(page, shell);
  await shell.open();
  await shell.loadSample();
  await settings.open();
  await page.getByRole('button', { name: 'Alle Daten löschen' }).click();
  await expect(shell.dialog('Alles löschen?')).toBeVisible();
  await page.keyboard.press('Control+n');
  await expect(shell.dialogs).toHaveCount(2);
  await page.keyboard.press('Escape');
  await expect(shell.dialogs).toHaveCount(0);
  await expect(shell.toast('Alle Daten gelöscht')).toHaveCount(0);
  await shell.go('start');
  // The sample's accounts are still there: nothing was deleted.
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('orlan-data') ?? '{}') as { accounts?: unknown[] });
  expect(stored.accounts?.length).toBe(5);
});

test('closing by backdrop and "Schliessen" refuses; the primary button confirms', async ({ page }) => {
  const shell = new ShellPage(page);
  const settings = new SettingsPage(page, shell);
  await shell.open();
  await shell.loadSample();
  await settings.open();
  const ask = () => page.getByRole('button', { name: 'Alle Daten löschen' }).click();
  await ask();
  await shell.dialog('Alles löschen?').getByRole('button', { name: 'Schliessen' }).click();
  await ask();
  await page.mouse.click(10, 10);
  await ask();
  await shell.dialog('Alles löschen?').getByRole('button', { name: 'Abbrechen' }).click();
  await expect(shell.dialogs).toHaveCount(0);
  await expect(shell.toast('Alle Daten gelöscht')).toHaveCount(0);
  await settings.deleteAll();
  await expect(shell.toast('Alle Daten gelöscht')).toBeVisible();
});
