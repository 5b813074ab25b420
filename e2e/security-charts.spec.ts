// Against the real service: find a security from the charts page, open its page, switch the
// chart's interval and type, compare it with another title, open every research tab; keep the
// charts page's layout and panes across a restart; compare three Swiss shares.
import { expect, test, type Page } from '@playwright/test';
import { ChartPanelModel, ChartsPageModel, SecurityPageModel, signedInBusiness } from './pages/charts';

/** Console errors and uncaught exceptions of the page. */
function watchConsole(page: Page): string[] {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  return errors;
}

test('open a security from the search, change its chart and open every research tab', async ({ page, request }) => {
  const errors = watchConsole(page);
  const shell = await signedInBusiness(page, request, 'charts');
  await shell.go('charts');
  const charts = new ChartsPageModel(page);
  await charts.searchAndPick('Apple', 'AAPL.US');
  await expect(charts.cell(1).locator('.chart-head .symbol')).toHaveText('AAPL.US');
  await charts.cell(1).getByRole('button', { name: 'Titelseite →' }).click();
  await expect(shell.content).toHaveAttribute('data-page', 'security');

  const security = new SecurityPageModel(page);
  await expect(shell.content.locator('h1')).toContainText('Apple');
  await expect(shell.content.locator('.demo-badge')).toHaveText('DEMODATEN');
  const panel = security.panel();
  await panel.waitForChart();
  await panel.interval('W');
  await expect(panel.intervalButton('W')).toHaveAttribute('aria-pressed', 'true');
  // Weekly bars hide the range choice but the chart still loads.
  await expect(panel.root.getByRole('group', { name: 'Zeitraum' })).toHaveCount(0);
  await panel.waitForChart();
  await panel.chartType('Kerzen', 'Linie');
  await expect(panel.root.getByRole('button', { name: 'Linie ▾' })).toBeVisible();
  await panel.addComparison('Microsoft', 'MSFT.US');
  await expect(panel.root.locator('.chip', { hasText: 'MSFT.US' })).toBeVisible();
  await expect(panel.root.locator('.footer')).toContainText('Vergleich in Prozent');

  for (const [tab, text] of [
    ['Finanzen', 'Umsatz'],
    ['Bewertung', 'Innerer Wert je Aktie'],
    ['Schätzungen', 'Prognosen der Analysten'],
    ['Dividenden', 'Dividendenrechner'],
    ['Eigentümer', 'Institutionelle Investoren'],
    ['Verbindungen', 'Vergleich mit Konkurrenz und Heimmarkt'],
    ['Filings', 'EINGANG'],
    ['News', ''],
    ['Überblick', 'Kennzahlen'],
  ] as const) {
    await security.tab(tab).click();
    await expect(security.tab(tab)).toHaveAttribute('aria-selected', 'true');
    if (text) await expect(shell.content.getByText(text, { exact: false }).first()).toBeVisible({ timeout: 15_000 });
  }
  expect(errors).toEqual([]);
});

test('a crypto asset gets the order book instead of research', async ({ page, request }) => {
  const errors = watchConsole(page);
  const shell = await signedInBusiness(page, request, 'charts');
  await shell.go('charts');
  const charts = new ChartsPageModel(page);
  await charts.searchAndPick('Bitcoin', 'BTC-USD.CC');
  await charts.cell(1).getByRole('button', { name: 'Titelseite →' }).click();
  const security = new SecurityPageModel(page);
  await expect(security.tab('Orderbuch')).toBeVisible();
  await expect(security.tab('Finanzen')).toHaveCount(0);
  await security.tab('Orderbuch').click();
  await expect(shell.content.getByText('Mittelkurs')).toBeVisible({ timeout: 15_000 });
  await expect(shell.content.getByText('Demodaten, alle 3 Sekunden aktualisiert.')).toBeVisible();
  await expect(shell.content.getByText('Live-Daten der Börse Kraken', { exact: false })).toHaveCount(0);
  expect(errors).toEqual([]);
});

test('the charts page keeps its layout and panes across a restart', async ({ page, request }) => {
  const errors = watchConsole(page);
  const shell = await signedInBusiness(page, request, 'charts');
  await shell.go('charts');
  const charts = new ChartsPageModel(page);
  await charts.layout('4');
  await expect(charts.cells()).toHaveCount(4);
  await expect(charts.cell(2).locator('.chart-head .symbol')).toHaveText('NVDA.US');
  await charts.cell(3).locator('.chart-head').click();
  await charts.searchAndPick('Apple', 'AAPL.US');
  await expect(charts.cell(3).locator('.chart-head .symbol')).toHaveText('AAPL.US');
  await new ChartPanelModel(charts.cell(2)).interval('1h');

  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"interval":"1h"');
  await page.reload();
  await shell.go('charts');
  await expect(charts.cells()).toHaveCount(4);
  await expect(charts.cell(3).locator('.chart-head .symbol')).toHaveText('AAPL.US');
  await expect(new ChartPanelModel(charts.cell(2)).intervalButton('1h')).toHaveAttribute('aria-pressed', 'true');

  await charts.layout('1');
  await expect(charts.cells()).toHaveCount(1);
  await expect(charts.cell(1).locator('.chart-head .symbol')).toHaveText('NESN.SW');
  expect(errors).toEqual([]);
});

test('the comparison page marks the best value of a row', async ({ page, request }) => {
  const errors = watchConsole(page);
  const shell = await signedInBusiness(page, request, 'charts');
  await shell.go('compare');
  const row = shell.content.locator('[data-row="Börsenwert"]');
  await expect(row.locator('span')).toHaveCount(4, { timeout: 15_000 });
  await expect(row.locator('.best')).toHaveCount(1);
  await expect(shell.content.locator('.compare-chart canvas')).toBeVisible({ timeout: 15_000 });
  await shell.content.getByRole('button', { name: 'ROG.SW entfernen' }).click();
  await shell.content.getByRole('button', { name: 'NOVN.SW entfernen' }).click();
  await expect(shell.content.locator('[data-row="Börsenwert"] .best')).toHaveCount(0);
  expect(errors).toEqual([]);
});
