// Every market and research page of the business edition opens with figures from the service.
import { expect, test } from '@playwright/test';
import { MarketsPages } from './pages/markets';

test('signed in, every market and research page opens with content and no errors', async ({ page, request }) => {
  test.setTimeout(180_000); // nine pages, each loading histories from the service
  const markets = new MarketsPages(page);
  const errors = markets.watchConsole();
  // The map libraries and outlines arrive with the world page only, never with the start.
  const scripts: string[] = [];
  page.on('request', (r) => {
    if (r.resourceType() === 'script') scripts.push(r.url());
  });
  const mapCode = () => scripts.filter((u) => /world-geo/.test(u));
  await markets.openSignedIn(request);
  const { shell, content } = markets;

  const checks: [string, () => Promise<void>][] = [
    ['markets', async () => {
      await expect(markets.row('SSMI.INDX')).toContainText('SMI');
      // The service computes the screener over its whole universe; on a busy machine that takes seconds.
      await expect(content.getByTestId('heatmap').locator('.mk-tile').first()).toBeVisible({ timeout: 30_000 });
      await expect(content.locator('[data-card="fx"]')).toContainText('EUR/CHF');
    }],
    ['watchlists', async () => {
      await expect(content.getByRole('tab').first()).toBeVisible();
      await expect(content.getByText('Diese Liste ist leer. Fügen Sie oben einen Titel hinzu.').or(content.getByTestId('watchlist-table'))).toBeVisible();
    }],
    ['screener', async () => {
      await expect(content.getByText(/\d+ Treffer/)).toBeVisible();
    }],
    ['commodities', async () => {
      await expect(markets.row('XAUUSD.FOREX').first()).toBeVisible();
      await expect(content.locator('.figure-tile').first().locator('.value')).toHaveText(/\d/);
    }],
    ['fx', async () => {
      await expect(content.getByTestId('cross-rates')).toContainText('JPY');
      await expect(content.getByTestId('converter-result')).toHaveText(/\d.* EUR/);
      await expect(content.getByTestId('country-rates')).toContainText('Schweiz');
      // The transfer margin is kept in the settings as soon as it reads as a number.
      await content.getByLabel('Marge Devisen (%)').fill('2,5');
      await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"fxBankMargin":2.5');
      await expect(content.getByTestId('bank-rates')).toContainText('100 JPY in CHF');
    }],
    ['crypto', async () => {
      await expect(markets.row('BTC-USD.CC')).toContainText('Bitcoin');
      await expect(content.locator('canvas').first()).toBeVisible();
    }],
    ['world', async () => {
      await expect.poll(mapCode).toHaveLength(1);
      await expect(content.locator('canvas').first()).toBeVisible();
      await expect(content.getByText(/Höchste Werte/)).toBeVisible();
    }],
    ['calendar', async () => {
      await expect(content.getByRole('tab', { name: 'Unternehmenszahlen' })).toHaveAttribute('aria-selected', 'true');
      await expect(content.getByText('Lade Termine …')).toHaveCount(0);
      await content.getByRole('tab', { name: 'Wirtschaftsdaten' }).click();
      await expect(content.getByTestId('economic-table')).toContainText('USA');
      // Results cluster some weeks after each quarter's end: within a quarter's worth of windows
      // there are some, each in a section of its day.
      await content.getByRole('tab', { name: 'Unternehmenszahlen' }).click();
      const results = content.locator('tr[data-symbol]');
      for (let i = 0; i < 7; i++) {
        await expect(content.getByText('Lade Termine …')).toHaveCount(0);
        if ((await results.count()) > 0) break;
        await content.getByRole('button', { name: 'Spätere Wochen' }).click();
      }
      await expect(results.first()).toBeVisible();
      await expect(content.getByText('Spalten: Zeitpunkt · Gewinn je Aktie erwartet · ausgewiesen · Überraschung').first()).toBeVisible();
    }],
    ['news', async () => {
      await content.getByRole('tab', { name: 'Märkte' }).click();
      await expect(content.locator('.news-row').first()).toBeVisible();
    }],
  ];
  for (const [key, check] of checks) {
    if (key === 'world') expect(mapCode()).toEqual([]);
    await shell.go(key);
    await expect(content.locator('[data-placeholder]')).toHaveCount(0);
    await check();
  }

  // The business start page shows the strip and leads to the pages by its cards.
  await shell.go('start');
  await expect(content.getByTestId('market-strip')).toContainText('SMI');
  await expect(content.getByTestId('market-strip').locator('.price').first()).toHaveText(/\d/);
  await content.locator('.navigation-card').filter({ hasText: 'Weltmärkte' }).click();
  await expect(content).toHaveAttribute('data-page', 'markets');
  expect(errors).toEqual([]);
});
