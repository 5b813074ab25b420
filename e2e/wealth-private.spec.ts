// The private edition's wealth pages on the sample household: the start page's cards, the
// wealth page, taxes and pension, the depot with rebalancing, and the calculators. Figures that
// depend on the sample's random bookings are summed here from the document the page stored.
import { expect, test, type Page } from '@playwright/test';
import { readFile } from 'node:fs/promises';
import { browserToday } from './pages/browser-today';

const shots = process.env.KESTREL_SHOTS ?? '/tmp';

const nav = (page: Page, name: string) => page.locator('.sidebar').getByText(name, { exact: true }).click();

interface Booking {
  type: string;
  amount: number;
  accountId: string;
  toAccountId?: string;
}
interface StoredAccount {
  id: string;
  type: string;
  initialBalance: number;
}

/** Balances of the accounts the preview stored, summed booking by booking. */
async function storedBalances(page: Page): Promise<{ all: number; pension: number }> {
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') !== null)).toBe(true);
  const doc = JSON.parse(await page.evaluate(() => localStorage.getItem('orlan-data')!)) as { accounts: StoredAccount[]; transactions: Booking[] };
  const balance = new Map(doc.accounts.map((a) => [a.id, a.initialBalance]));
  const add = (id: string | undefined, amount: number) => id !== undefined && balance.set(id, (balance.get(id) ?? 0) + amount);
  for (const t of doc.transactions) {
    if (t.type === 'income') add(t.accountId, t.amount);
    if (t.type === 'expense') add(t.accountId, -t.amount);
    if (t.type === 'transfer') {
      add(t.accountId, -t.amount);
      add(t.toAccountId, t.amount);
    }
  }
  let all = 0;
  let pension = 0;
  for (const a of doc.accounts) {
    all += balance.get(a.id) ?? 0;
    if (a.type === 'pension') pension += balance.get(a.id) ?? 0;
  }
  return { all, pension };
}

/** A whole number in the Swiss format with U+2212 for negatives. */
const whole = (v: number) => `${v < -0.5 ? '\u2212' : ''}${Math.round(Math.abs(v)).toLocaleString('en-US').replace(/,/g, '’')}`;

test('the sample household’s wealth, provision and depot figures', async ({ page }) => {
  await page.goto('/');
  await page.getByRole('button', { name: 'Beispiel ansehen' }).click();
  await expect(page.getByTestId('private-home')).toBeVisible();
  const balances = await storedBalances(page);
  // Depot at cost: the francs only, 8 294, since no USDCHF rate was ever fetched and dollars are
  // never added as francs; assets 1 360 000, mortgage 780 000.
  const net = balances.all + 8294 + 1360000 - 780000;

  // Start page: the sample depot's franc positions counted at cost (no quotes while signed out)
  // with a note on the dollar positions left out, the mortgage, six listed positions and the 4800
  // paid into pillar 3a with a pension fund at 27 %.
  await expect(page.getByTestId('home-depot')).toContainText('8’294');
  await expect(page.getByTestId('home-depot-note')).toHaveText('ohne Positionen in USD: kein Wechselkurs');
  await expect(page.getByTestId('home-debts')).toContainText('780’000');
  await expect(page.getByTestId('home-positions')).toHaveText('6');
  await expect(page.getByTestId('home-3a-open')).toContainText('2’458');
  await expect(page.getByTestId('home-3a-saving')).toContainText('1’296');
  await expect(page.getByTestId('home-net')).toContainText(whole(net));
  await expect(page.getByTestId('home-accounts')).toContainText(whole(balances.all - balances.pension));
  await expect(page.getByTestId('home-rest')).toHaveText(/^\u2212?[\d’]+ CHF$/);
  await page.screenshot({ path: `${shots}/wealth-start.png`, fullPage: true });

  // Wealth page
  await page.getByTestId('card-wealth').click();
  await expect(page.getByTestId('wealth-page')).toBeVisible();
  await expect(page.getByTestId('wealth-net')).toHaveText(whole(net));
  await expect(page.getByTestId('wealth-accounts')).toContainText(whole(balances.all));
  await expect(page.getByTestId('wealth-depot')).toContainText('8’294');
  await expect(page.getByText('ohne Positionen in USD: kein Wechselkurs')).toBeVisible();
  await expect(page.getByTestId('wealth-assets')).toContainText('1’360’000');
  await expect(page.getByTestId('wealth-debts')).toContainText('\u2212780’000');
  await expect(page.getByText('davon Hypothek 780’000')).toBeVisible();
  await expect(page.getByTestId('ratio-ltv')).toHaveText('68 %');
  await expect(page.getByTestId('ltv-warning')).toBeVisible();
  // Debts against everything owned: accounts, depot, flat, car and pension fund.
  await expect(page.getByTestId('ratio-debt')).toHaveText(`${Math.round((780000 / (balances.all + 8294 + 1360000)) * 100)} %`);
  await expect(page.getByTestId('ratio-reserve')).toHaveText(/^\d+\.\d Monate$/);
  await expect(page.getByTestId('asset-row')).toHaveCount(4);
  await expect(page.getByTestId('wealth-chart').locator('canvas').first()).toBeVisible();
  await page.screenshot({ path: `${shots}/wealth-page.png`, fullPage: true });

  // A new asset: letters are refused, a plain amount is saved and counted.
  await page.getByRole('button', { name: 'Wert erfassen' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByTestId('asset-name').fill('Uhr');
  await dialog.getByTestId('asset-kind').selectOption('wertsache');
  await dialog.getByTestId('asset-value').fill('1e3');
  await expect(dialog.getByRole('button', { name: 'Speichern' })).toBeDisabled();
  await dialog.getByTestId('asset-value').fill('12’000');
  await dialog.getByRole('button', { name: 'Speichern' }).click();
  await expect(page.getByTestId('wealth-assets')).toContainText('1’372’000');

  // Taxes and pension
  await nav(page, 'Steuern & Vorsorge');
  await expect(page.getByTestId('taxes-page')).toBeVisible();
  // Born 1990, 3a balance from the pension account, 3.5 % return, the 7258 maximum.
  await expect(page.getByTestId('pension-years')).toContainText(`Noch ${65 - ((await browserToday(page)).year - 1990)} Jahre bis zur Pensionierung`);
  await page.screenshot({ path: `${shots}/wealth-taxes-pillars.png`, fullPage: true });
  await page.getByRole('tab', { name: 'Säule 3a & PK-Einkauf' }).click();
  await expect(page.getByTestId('tax-paid')).toHaveText('4’800');
  await expect(page.getByText('manuell erfasst')).toBeVisible();
  await expect(page.getByTestId('tax-max')).toHaveText('7’258');
  await expect(page.getByTestId('tax-open')).toHaveText('2’458');
  await expect(page.getByTestId('tax-saving')).toHaveText('1’296');
  await expect(page.getByText('bei Grenzsteuersatz 27 %')).toBeVisible();
  // Without a pension fund at 100 000 income the maximum is 20 000 here and on the start page.
  await page.getByRole('switch').click();
  await page.getByTestId('in-income').fill('100’000');
  await expect(page.getByTestId('tax-max')).toHaveText('20’000');
  await expect(page.getByTestId('tax-open')).toHaveText('15’200');
  // Text that is not a number removes the stored income and stays visible.
  await page.getByTestId('in-income').fill('0x10');
  await expect(page.getByTestId('tax-max')).toHaveText('36’288');
  await expect(page.getByTestId('in-income')).toHaveValue('0x10');
  await page.getByTestId('in-income').fill('100000');
  await page.screenshot({ path: `${shots}/wealth-taxes-3a.png`, fullPage: true });
  await page.getByRole('tab', { name: 'Steuererklärung' }).click();
  await expect(page.getByText(/Unterlagen · \d+ von 12 bereit/)).toBeVisible();
  await page.screenshot({ path: `${shots}/wealth-taxes-return.png`, fullPage: true });
  // This year's securities list as CSV: the six listed securities, the option and the private fund.
  const year = new Date().getFullYear();
  await page.getByTestId('tax-year').selectOption(String(year));
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'CSV exportieren' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe(`wertschriften-${year}.csv`);
  const csv = await readFile((await file.path())!, 'utf8');
  const lines = csv.split('\n');
  expect(lines[0]).toBe('Valor/Symbol;Bezeichnung;Währung;Anzahl per 31.12.');
  expect(lines).toContain('NESN.SW;"Nestlé SA";CHF;40');
  expect(lines).toContain('BTC-USD.CC;"Bitcoin";USD;0.12');
  expect(lines).toHaveLength(9);
  await expect(page.getByText('Wertschriftenverzeichnis gespeichert')).toBeVisible();
  await nav(page, 'Übersicht');
  await expect(page.getByTestId('home-3a-open')).toContainText('15’200');

  // Depot
  await page.getByTestId('card-portfolio').click();
  await expect(page.getByTestId('depot-page')).toBeVisible();
  await expect(page.getByText('Anmelden für Marktdaten')).toBeVisible();
  await expect(page.getByTestId('depot-row')).toHaveCount(6);
  await expect(page.locator('[data-symbol="NESN.SW"] [data-figure="qty"]')).toHaveText('40');
  await expect(page.locator('[data-symbol="NESN.SW"] [data-figure="avg"]')).toHaveText('92.63');
  // The option and the private fund are not valued here but listed below, with a note above.
  await expect(page.getByTestId('depot-left-out')).toContainText('2 weitere Positionen');
  await expect(page.getByTestId('depot-other-row')).toHaveCount(2);
  // Without targets nothing is proposed; one click on a preset sets them.
  await expect(page.getByTestId('rebalancing')).toBeVisible();
  await expect(page.getByTestId('rb-no-targets')).toBeVisible();
  await expect(page.getByTestId('rb-action')).toHaveText(Array(6).fill('–'));
  await page.screenshot({ path: `${shots}/wealth-depot.png`, fullPage: true });
  await page.getByTestId('rb-no-targets').getByRole('button', { name: 'Gleich gewichten' }).click();
  await expect(page.getByTestId('rb-no-targets')).toHaveCount(0);
  await expect(page.getByTestId('rebalancing').locator('input[type=number]').first()).toHaveValue('16.6');

  // Calculators of the private edition
  await nav(page, 'Rechner');
  await expect(page.getByRole('tab', { name: 'Sparplan' })).toHaveAttribute('aria-selected', 'true');
  await page.getByRole('tab', { name: 'Hypothek & Tragbarkeit' }).click();
  await expect(page.getByTestId('tile-Tragbarkeit')).toHaveText('36.7 %');
  await expect(page.getByTestId('tile-Belehnung')).toHaveText('78.3 %');
  await expect(page.getByTestId('mortgage-verdict')).toContainText('Nicht tragbar');
  // "1e3" is no income the app reads; without an income a loan is never affordable.
  await page.getByTestId('calc-income').fill('1e3');
  await expect(page.getByTestId('tile-Tragbarkeit')).toHaveText('–');
  await expect(page.getByTestId('mortgage-verdict')).toContainText('Nicht tragbar');
  await page.screenshot({ path: `${shots}/wealth-calculator.png`, fullPage: true });
});
