// The sector heat map and the world map drawn from fixed service answers and compared with
// reference screenshots (e2e/markets-reference.spec.ts-snapshots; `--update-snapshots` rewrites
// them after a deliberate change of the picture).
import { expect, test, type Page } from '@playwright/test';
import { MarketsPages } from './pages/markets';

const stock = (symbol: string, sector: string, change1d: number, marketCap: number | null) => ({
  symbol, name: symbol, type: 'Common Stock', sector, change1d, marketCap, price: 100,
});
const screener = [
  stock('AAPL.US', 'Technology', 1.8, 3.2e12),
  stock('MSFT.US', 'Technology', 0.6, 3.0e12),
  stock('NVDA.US', 'Technology', -2.4, 2.8e12),
  stock('NOVN.SW', 'Healthcare', -0.9, 2.0e11),
  stock('ROG.SW', 'Healthcare', -1.6, 2.2e11),
  stock('UBSG.SW', 'Financial Services', 2.9, 1.0e11),
  stock('JPM.US', 'Financial Services', 0.3, 5.0e11),
  stock('NESN.SW', 'Consumer Defensive', 0.1, 2.4e11),
  stock('XOM.US', 'Energy', -3.5, 4.5e11),
  stock('SHEL.LSE', 'Energy', -0.4, null),
  stock('NEE.US', 'Utilities', 1.1, 1.5e11),
  stock('PLD.US', 'Real Estate', -0.2, 1.0e11),
];
// Inflation by country: a spread of values so that every shade of the scale shows.
const inflation = [
  ['CHE', 1.1], ['DEU', 2.4], ['FRA', 2.3], ['ITA', 1.9], ['GBR', 3.9], ['USA', 3.4], ['CAN', 2.8], ['MEX', 4.7], ['BRA', 4.6],
  ['ARG', 133.5], ['CHN', 0.2], ['JPN', 3.3], ['IND', 5.4], ['RUS', 7.4], ['AUS', 3.6], ['ZAF', 5.9], ['NGA', 24.7], ['EGY', 33.9],
  ['TUR', 53.9], ['SAU', 2.3], ['IDN', 3.7], ['ESP', 3.5], ['POL', 11.4], ['SWE', 5.9], ['NOR', 5.5], ['COL', 11.7],
].map(([iso3, value]) => ({ iso3, value, year: 2023 }));

async function answerWith(page: Page, path: string, data: unknown): Promise<void> {
  await page.route(`**${path}*`, (route) =>
    route.fulfill({ contentType: 'application/json', headers: { 'Access-Control-Allow-Origin': '*' }, body: JSON.stringify({ data, demo: true }) }),
  );
}

test('the sector heat map and the world map match their references', async ({ page, request }) => {
  const markets = new MarketsPages(page);
  const errors = markets.watchConsole();
  await answerWith(page, '/research/screener', screener);
  await answerWith(page, '/macro/world', inflation);
  await markets.openSignedIn(request);
  const { shell, content } = markets;

  await shell.go('markets');
  const heatmap = content.getByTestId('heatmap');
  await expect(heatmap.locator('.mk-tile')).toHaveCount(7);
  await expect(heatmap.locator('.mk-tile').first()).toContainText('Technologie');
  await expect(content.getByText('Sektoren heute · 6 von 12 Aktien im Plus')).toBeVisible();
  await expect(heatmap).toHaveScreenshot('heatmap.png', { maxDiffPixelRatio: 0.01 });

  await shell.go('world');
  await content.getByRole('tab', { name: 'Weltkarte' }).click();
  const canvas = content.getByTestId('world-canvas').locator('canvas');
  await expect(canvas).toHaveAttribute('height', '380');
  await expect(content.getByText(/Höchste Werte/).locator('..').locator('..')).toContainText('Argentinien');
  await page.mouse.move(0, 0);
  await expect(canvas).toHaveScreenshot('world-map.png', { maxDiffPixelRatio: 0.01 });
  expect(errors).toEqual([]);
});
