import { expect, test } from '@playwright/test';
import { browserTodayText } from './pages/browser-today';
import { SettingsPage } from './pages/settings';
import { ShellPage } from './pages/shell';

interface Backup {
  accounts: { id: string }[];
  transactions: { id: string }[];
  recurring: { id: string; name: string; nextDate: string }[];
  settings: { edition: string; userName: string; currency: string };
  [key: string]: unknown;
}

test('backup export then restore gives back the same document and identifiers without booking standing orders', async ({ page }) => {
  const shell = new ShellPage(page);
  const settings = new SettingsPage(page, shell);
  await shell.open();
  await shell.loadSample();
  await settings.open();
  await expect(page.getByTestId('data-location')).toHaveText('Browser (Vorschaumodus)');

  const exported = await settings.exportBackup();
  expect(exported.name).toBe(`kestrel-backup-${await browserTodayText(page)}.json`);
  await expect(shell.toast('Backup gespeichert')).toBeVisible();
  expect(exported.text.charCodeAt(0)).not.toBe(0xfeff);
  const backup = JSON.parse(exported.text) as Backup;
  expect(Object.keys(backup)).toEqual([
    'version', 'accounts', 'categories', 'transactions', 'recurring', 'notes', 'watchlists', 'positions',
    'drawings', 'scripts', 'alerts', 'assets', 'pension', 'taxYears', 'settings',
  ]);
  expect(exported.text).toBe(JSON.stringify(backup, null, 2));

  // Put the salary order three executions behind: a restore must not book them.
  const behind = structuredClone(backup);
  const salary = behind.recurring.find((r) => r.name === 'Lohn')!;
  const [y, m] = salary.nextDate.split('-').map(Number);
  const back = new Date(Date.UTC(y, m - 1 - 3, 25));
  salary.nextDate = back.toISOString().slice(0, 10);
  const behindText = JSON.stringify(behind, null, 2);

  await settings.deleteAll();
  await expect(shell.toast('Alle Daten gelöscht')).toBeVisible();
  // A byte-order mark in front of the JSON is tolerated.
  await settings.restoreBackup('\ufeff' + behindText);
  await expect(shell.toast('Backup wiederhergestellt')).toBeVisible();
  const again = await settings.exportBackup();
  expect(again.text).toBe(behindText);
});

test('damaged backups are refused with "Import fehlgeschlagen: …" and change nothing', async ({ page }) => {
  const shell = new ShellPage(page);
  const settings = new SettingsPage(page, shell);
  await shell.open();
  await shell.loadSample();
  await settings.open();
  const before = JSON.parse((await settings.exportBackup()).text) as unknown;
  for (const [text, message] of [
    ['{"accounts": []}', 'Import fehlgeschlagen: Error: Ungültige Sicherungsdatei'],
    ['{"accounts": {}, "transactions": []}', 'Import fehlgeschlagen: Error: Ungültige Sicherungsdatei'],
    ['{"accounts": [', /^Import fehlgeschlagen: .*JSON/],
  ] as const) {
    await settings.restoreBackup(text);
    const toast = shell.toasts.last();
    await expect(toast).toHaveText(message);
    await expect(toast).toHaveClass(/error/);
  }
  expect(JSON.parse((await settings.exportBackup()).text)).toEqual(before);
});

test('"Alle Daten löschen" keeps the edition, and the next start shows the shell', async ({ page }) => {
  const shell = new ShellPage(page);
  const settings = new SettingsPage(page, shell);
  await shell.open();
  await shell.loadSample();
  await shell.switchEdition('BUSINESS');
  await settings.open();
  await settings.deleteAll();
  await expect(shell.toast('Alle Daten gelöscht')).toBeVisible();
  await expect(shell.editionTab('BUSINESS')).toHaveAttribute('aria-selected', 'true');
  const exported = JSON.parse((await settings.exportBackup()).text) as Backup;
  expect(exported.accounts).toEqual([]);
  expect(exported.settings.edition).toBe('business');
  // The emptied document has reached storage before the next start reads it.
  await expect
    .poll(() => page.evaluate(() => JSON.parse(localStorage.getItem('orlan-data') ?? '{}') as unknown))
    .toMatchObject({ accounts: [], settings: { edition: 'business' } });
  await page.reload();
  await expect(shell.sidebar).toBeVisible();
  await expect(shell.editionTab('BUSINESS')).toHaveAttribute('aria-selected', 'true');
});

test('"Beispieldaten laden" replaces the document after confirming; name and currency are stored', async ({ page }) => {
  const shell = new ShellPage(page);
  const settings = new SettingsPage(page, shell);
  await shell.open();
  await shell.startFresh();
  await settings.open();
  await page.getByTestId('user-name').fill('Anna');
  await page.getByTestId('currency').selectOption('EUR');
  await page.getByRole('button', { name: 'Beispieldaten laden' }).click();
  await shell.dialog('Beispieldaten laden?').getByRole('button', { name: 'Laden' }).click();
  await expect(shell.content).toHaveAttribute('data-page', 'start');
  const doc = JSON.parse((await (async () => {
    await settings.open();
    return settings.exportBackup();
  })()).text) as Backup;
  expect(doc.accounts).toHaveLength(5);
  // The sample brings its own default settings.
  expect(doc.settings.currency).toBe('CHF');
  await page.getByTestId('user-name').fill('Anna');
  await shell.go('start');
  await expect(shell.content.getByRole('heading', { level: 1 })).toHaveText(/^Guten (Morgen|Tag|Abend), Anna$/);
});

test('choosing a language stores it in the document and starts the interface again in that language', async ({ page }) => {
  const shell = new ShellPage(page);
  const settings = new SettingsPage(page, shell);
  await shell.open();
  await shell.startFresh();
  await settings.open();
  await Promise.all([page.waitForEvent('load'), page.getByTestId('language').selectOption('fr')]);
  await expect(shell.navItem('settings')).toHaveText('Paramètres');
  await expect(page.locator('html')).toHaveAttribute('lang', 'fr');
  await shell.go('settings');
  await expect(page.getByTestId('language')).toHaveValue('fr');
  const doc = JSON.parse((await page.evaluate(() => localStorage.getItem('orlan-data'))) ?? '{}') as Backup;
  expect((doc.settings as { language?: string }).language).toBe('fr');
});
