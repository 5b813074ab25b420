import { expect, test } from '@playwright/test';
import { ShellPage } from './pages/shell';

const BUSINESS_TREE = [
  ['', 'Übersicht'],
  ['Märkte', 'Märkte', 'Watchlists', 'Charts', 'Screener', 'Rohstoffe', 'Devisen & Zinsen', 'Krypto'],
  ['Research', 'Vergleich', 'Weltwirtschaft', 'Kalender', 'News', 'Notizen', 'Backtest', 'Rechner'],
  ['Portfolio', 'Portfolio', 'Mandanten', 'Alarme'],
  ['Team', 'Chat', 'Organisation'],
];
const PRIVATE_TREE = [
  ['', 'Übersicht'],
  ['Haushalt', 'Monatsreport', 'Buchungen', 'Daueraufträge', 'Konten', 'Kategorien'],
  ['Vermögen', 'Vermögen', 'Depot'],
  ['Vorsorge', 'Steuern & Vorsorge', 'Rechner'],
];

test.describe('first run', () => {
  test('welcome screen, "Loslegen" and the next start without the welcome screen', async ({ page }) => {
    const shell = new ShellPage(page);
    const errors = shell.watchErrors();
    await shell.open();
    await expect(page.getByRole('heading', { name: /Vermögen\./ })).toBeVisible();
    await expect(page.getByText('Klar geführt.')).toBeVisible();
    await expect(shell.sidebar).toHaveCount(0);
    await expect(page.locator('.window-strip')).toHaveCount(0); // no window controls outside the host

    await shell.startFresh();
    await expect(shell.content.locator('.page-header .eyebrow')).toHaveText('Kestrel Privat · Übersicht');
    await expect(shell.content.getByRole('heading', { level: 1 })).toHaveText(/^Guten (Morgen|Tag|Abend)$/);
    await expect(shell.sidebar.getByTestId('storage-status')).toHaveText('Nur lokal');

    // The first save follows the first change; the next start opens the shell directly.
    await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') !== null)).toBe(true);
    await page.reload();
    await expect(shell.sidebar).toBeVisible();
    await expect(page.getByRole('button', { name: 'Loslegen' })).toHaveCount(0);
    expect(errors).toEqual([]);
  });

  test('a damaged data file shows a clear message on the welcome screen and stays untouched', async ({ page }) => {
    const shell = new ShellPage(page);
    await page.addInitScript(() => {
      if (!sessionStorage.getItem('seeded')) {
        localStorage.setItem('orlan-data', '{"version":3,"accounts":[{"id":"a"');
        sessionStorage.setItem('seeded', '1');
      }
    });
    await shell.open();
    await expect(page.getByTestId('load-error')).toContainText('Die gespeicherten Daten konnten nicht gelesen werden.');
    await page.waitForTimeout(500); // longer than the autosave delay
    expect(await page.evaluate(() => localStorage.getItem('orlan-data'))).toBe('{"version":3,"accounts":[{"id":"a"');
  });
});

test('both editions: trees, every page shows content or an honest placeholder, edition card', async ({ page }) => {
  test.setTimeout(120_000);
  const shell = new ShellPage(page);
  const errors = shell.watchErrors();
  await shell.open();
  await shell.loadSample();
  expect(await shell.tree()).toEqual(PRIVATE_TREE);
  await expect(shell.sidebar.getByRole('button', { name: 'Neue Buchung' })).toBeVisible();
  await expect(shell.content.getByTestId('edition-card')).toContainText('Kestrel Business');

  for (const edition of ['PRIVAT', 'BUSINESS'] as const) {
    if (edition === 'BUSINESS') {
      await shell.go('start');
      await shell.content.getByRole('button', { name: 'Wechseln →' }).click();
      await expect(shell.editionTab('BUSINESS')).toHaveAttribute('aria-selected', 'true');
      expect(await shell.tree()).toEqual(BUSINESS_TREE);
      await expect(shell.sidebar.getByRole('button', { name: 'Neue Buchung' })).toHaveCount(0);
      await expect(shell.content.getByTestId('edition-card')).toContainText('Kestrel Privat');
    }
    const keys = await shell.sidebar.locator('nav button.nav-item').evaluateAll((b) => b.map((x) => x.getAttribute('data-page')!));
    for (const key of [...keys, 'account', 'settings']) {
      await shell.go(key);
      await expect(shell.navItem(key)).toHaveClass(/active/);
      const page_ = shell.content.locator('.page');
      await expect(page_).not.toBeEmpty();
      await expect(page_.locator('h1, [data-placeholder], h2, h3, table, svg, canvas').first()).toBeVisible();
    }
  }
  // Switching the edition always returns to the start page.
  await shell.go('calendar');
  await shell.switchEdition('PRIVAT');
  await expect(shell.content).toHaveAttribute('data-page', 'start');
  // In the private edition only the wealth-like pages are wide.
  await shell.go('wealth');
  await expect(shell.content.locator('.page')).toHaveClass(/wide/);
  await shell.go('report');
  await expect(shell.content.locator('.page')).toHaveClass(/narrow/);
  expect(errors).toEqual([]);
});

test('signed in: the edition is a fixed label and the start page offers no other edition', async ({ page }) => {
  const shell = new ShellPage(page);
  // Signed in with local storage: the cloud sync leaves such a device alone, whereas cloud storage
  // without its secrets counts as an expired session. The cloud journeys cover the cloud status.
  await page.addInitScript(() => {
    localStorage.setItem(
      'orlan-data',
      JSON.stringify({
        version: 3,
        accounts: [],
        transactions: [],
        settings: { currency: 'CHF', userName: 'Anna', edition: 'business' },
        device: { storage: 'local', cloudVersion: 0, dirty: false, account: { email: 'anna@example.ch' } },
      }),
    );
  });
  await shell.open();
  await expect(shell.sidebar.locator('.edition-tab')).toHaveCount(1);
  await expect(shell.sidebar.locator('.edition-tab')).toHaveText('BUSINESS');
  await expect(shell.sidebar.locator('.edition-tab')).toHaveAttribute('title', 'Zum Wechseln der Edition abmelden');
  await expect(shell.content.getByTestId('edition-card')).toHaveCount(0);
  await expect(shell.content.getByRole('heading', { level: 1 })).toHaveText(/, Anna$/);
  await expect(shell.navItem('account')).toHaveText('Konto');
  await expect(shell.sidebar.getByTestId('storage-status')).toHaveText('Nur lokal');
  // The wide layout belongs to the business edition whatever the page.
  await shell.go('calendar');
  await expect(shell.content.locator('.page')).toHaveClass(/wide/);
});
