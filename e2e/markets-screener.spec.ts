// The screener against the service: a preset, a refused filter, column sorting, the valuation chips,
// the CSV export and adding a title to the first watchlist.
import { readFile } from 'node:fs/promises';
import { expect, test } from '@playwright/test';
import { browserToday } from './pages/browser-today';
import { MarketsPages } from './pages/markets';

const pad = (n: number) => String(n).padStart(2, '0');

test('screen Swiss dividend titles, sort, narrow, export and watch one', async ({ page, request }) => {
  test.setTimeout(120_000);
  const markets = new MarketsPages(page);
  const errors = markets.watchConsole();
  await markets.openSignedIn(request);
  const { shell, content } = markets;
  await shell.go('screener');
  const table = content.getByTestId('screener-table');
  const symbols = () => table.locator('tbody tr[data-symbol]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-symbol') ?? ''));

  await content.getByRole('button', { name: 'Schweizer Dividendentitel' }).click();
  await expect(content.getByText(/^\d+ Treffer$/)).toBeVisible({ timeout: 30_000 });
  await expect.poll(async () => (await symbols()).length).toBeGreaterThan(0);
  expect((await symbols()).every((s) => s.endsWith('.SW'))).toBe(true);

  // A typed filter that is no number is refused where it is typed, and nothing is sent.
  await content.getByLabel('KGV bis').fill('zwanzig');
  await expect(content.getByText('Keine Zahl: KGV bis')).toBeVisible();
  await expect(content.getByRole('button', { name: 'Filtern' })).toBeDisabled();
  await content.getByLabel('KGV bis').fill('');

  // Sorting by a column: first descending, then ascending.
  const head = table.locator('th', { hasText: 'DIVIDENDE' });
  await head.click();
  await expect(head).toHaveText('DIVIDENDE ↓');
  await head.click();
  await expect(head).toHaveText('DIVIDENDE ↑');
  const ascending = await table.locator('tbody tr[data-symbol] td:nth-child(9)').allTextContents();
  const yields = ascending.map((t) => Number(t.replace(/[^\d.]/g, '')));
  expect([...yields].sort((a, b) => a - b)).toEqual(yields);

  // The chips keep only rows with a comparison in their band.
  const all = (await symbols()).length;
  await content.getByRole('button', { name: 'GÜNSTIGER ALS SEKTOR' }).click();
  const cheap = (await symbols()).length;
  expect(cheap).toBeLessThanOrEqual(all);
  await expect(content.getByText(`${cheap} Treffer`)).toBeVisible();
  await content.getByRole('button', { name: 'ALLE', exact: true }).click();

  const download = page.waitForEvent('download');
  await content.getByRole('button', { name: 'CSV' }).click();
  const file = await download;
  const t = await browserToday(page);
  expect(file.suggestedFilename()).toBe(`screener-${t.year}-${pad(t.month)}-${pad(t.day)}.csv`);
  const lines = (await readFile(await file.path(), 'utf8')).split('\n');
  expect(lines[0]).toBe('Symbol;Name;Börse;Sektor;Kurs;Heute %;5 Tage %;Börsenwert;KGV;Dividendenrendite %');
  expect(lines).toHaveLength(all + 1);
  expect(lines[1].split(';')[0]).toBe((await symbols())[0]);
  await expect(shell.toast('Export gespeichert')).toBeVisible();

  const watched = await page.evaluate(
    () => (JSON.parse(localStorage.getItem('orlan-data') ?? '{}') as { watchlists: { symbols: string[] }[] }).watchlists[0].symbols,
  );
  const first = (await symbols()).find((s) => !watched.includes(s)) ?? '';
  const row = markets.row(first);
  await row.getByRole('button', { name: 'Zu „Meine Watchlist“ hinzufügen' }).click();
  await expect(shell.toast('Zu „Meine Watchlist“ hinzugefügt')).toBeVisible();
  await row.getByRole('button', { name: 'Zu „Meine Watchlist“ hinzufügen' }).click();
  await expect(shell.toast('Bereits in der Watchlist')).toBeVisible();

  // One detail view at a time.
  await row.getByRole('button', { name: 'Details' }).click();
  await expect(content.locator('.mk-detail')).toHaveCount(1);
  await markets.row((await symbols()).find((s) => s !== first) ?? '').getByRole('button', { name: 'Details' }).click();
  await expect(content.locator('.mk-detail')).toHaveCount(1);

  await shell.go('watchlists');
  await expect(markets.row(first)).toBeVisible();
  expect(errors).toEqual([]);
});
