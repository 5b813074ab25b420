// Watchlists are the user's own records: lists and symbols changed on the page survive a restart.
import { expect, test } from '@playwright/test';
import { MarketsPages } from './pages/markets';

test('create, rename, fill and trim a watchlist, then find it unchanged after a restart', async ({ page, request }) => {
  const markets = new MarketsPages(page);
  const errors = markets.watchConsole();
  await markets.openSignedIn(request);
  const { shell, content } = markets;
  await shell.go('watchlists');

  // A single list offers no deletion.
  await expect(content.getByRole('tab')).toHaveCount(1);
  await expect(content.getByRole('button', { name: 'Löschen' })).toHaveCount(0);

  await content.getByRole('button', { name: 'Liste', exact: true }).click();
  const name = content.getByLabel('Name der Liste');
  await expect(name).toBeFocused();
  await name.fill('Schweizer Titel');
  await name.press('Enter');
  await expect(content.getByRole('tab', { name: /Schweizer Titel/ })).toHaveAttribute('aria-selected', 'true');

  // Renaming to blanks keeps the name.
  await content.getByRole('button', { name: 'Umbenennen' }).click();
  await content.getByLabel('Name der Liste').fill('   ');
  await content.getByLabel('Name der Liste').press('Enter');
  await expect(content.getByRole('tab', { name: /Schweizer Titel/ })).toBeVisible();

  const search = content.getByRole('combobox');
  for (const [query, symbol] of [['Nestlé', 'NESN.SW'], ['Novartis', 'NOVN.SW'], ['Nestlé', 'NESN.SW']]) {
    await search.fill(query);
    await content.getByRole('option').filter({ hasText: symbol }).first().click();
    await expect(markets.row(symbol)).toBeVisible();
  }
  // Picking a symbol already in the list changes nothing.
  await expect(content.locator('tbody tr')).toHaveCount(2);
  await expect(markets.row('NESN.SW').locator('svg.sparkline polyline')).toHaveCount(1);

  await markets.row('NOVN.SW').hover();
  await markets.row('NOVN.SW').getByRole('button', { name: 'Aus Liste entfernen' }).click();
  await expect(markets.row('NOVN.SW')).toHaveCount(0);

  await page.reload();
  await shell.go('watchlists');
  const tab = content.getByRole('tab', { name: /Schweizer Titel/ });
  await expect(content.getByRole('tab')).toHaveCount(2);
  await tab.click();
  await expect(markets.row('NESN.SW')).toBeVisible();
  await expect(markets.row('NOVN.SW')).toHaveCount(0);

  // Deleting asks first and keeps the other list.
  await content.getByRole('button', { name: 'Löschen' }).click();
  await shell.dialog('Liste löschen?').getByRole('button', { name: 'Löschen' }).click();
  await expect(content.getByRole('tab')).toHaveCount(1);
  await expect(content.getByRole('button', { name: 'Löschen' })).toHaveCount(0);
  await page.reload();
  await shell.go('watchlists');
  await expect(content.getByRole('tab')).toHaveCount(1);
  expect(errors).toEqual([]);
});
