import { expect, test, type APIRequestContext, type Locator, type Page } from '@playwright/test';
import { signInThroughService } from './pages/service-session';

// Page model of the positions list and its entry dialogs.
class PortfolioPage {
  constructor(readonly page: Page) {}

  /** Starts afresh in the business edition, signed in so that the security search finds titles. */
  async open(request: APIRequestContext) {
    await this.page.goto('/');
    await this.page.getByRole('button', { name: 'Loslegen' }).click();
    await this.page.getByRole('tab', { name: 'BUSINESS', exact: true }).click();
    await expect
      .poll(() => this.page.evaluate(() => localStorage.getItem('orlan-data') ?? ''))
      .toContain('"edition":"business"');
    await signInThroughService(this.page, request, 'depot');
    await this.page.getByRole('button', { name: 'Portfolio', exact: true }).click();
    await expect(this.page.getByTestId('business-portfolio')).toBeVisible();
  }

  dialog(): Locator {
    return this.page.getByRole('dialog');
  }

  /** Types into a security search and picks the first result once there is one. */
  async pick(box: Locator, query: string) {
    await box.fill(query);
    await expect(async () => {
      await box.press('Enter');
      await expect(box).toHaveCount(0, { timeout: 1000 });
    }).toPass({ timeout: 15_000 });
  }

  /** The search opens the security's page, where a buy or sale is recorded. */
  async searchAndRecord(query: string) {
    const box = this.page.getByPlaceholder('Titel suchen, um Kauf oder Verkauf zu erfassen');
    await box.fill(query);
    await expect(async () => {
      await box.press('Enter');
      await expect(this.page.locator('main.content')).toHaveAttribute('data-page', 'security', { timeout: 1000 });
    }).toPass({ timeout: 15_000 });
    await this.page.getByRole('button', { name: 'Position erfassen' }).click();
    await expect(this.dialog()).toBeVisible();
  }

  /** Back to the book's positions. */
  async positions() {
    await this.page.locator('aside.sidebar').getByRole('button', { name: 'Portfolio', exact: true }).click();
    await this.page.getByTestId('business-portfolio').getByRole('tab', { name: 'Positionen' }).click();
  }

  async fill(label: string, value: string) {
    // A field's accessible name is its label followed by its hint, if any.
    const start = new RegExp(`^${label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`);
    await this.dialog().getByLabel(start).fill(value);
  }

  async save() {
    const save = this.dialog().getByRole('button', { name: 'Speichern' });
    await expect(save).toBeEnabled();
    await save.click();
    await expect(this.dialog()).toHaveCount(0);
  }

  row(symbol: string): Locator {
    return this.page.locator(`tr[data-symbol="${symbol}"]`);
  }

  async expectFigures(symbol: string, figures: { qty: string; avg: string }) {
    const row = this.row(symbol);
    await expect(row.locator('[data-figure="qty"]')).toHaveText(figures.qty);
    await expect(row.locator('[data-figure="avg"]')).toHaveText(figures.avg);
  }

  /** The entries tab lists each buy or sale with its amount: quantity × price × multiplier + fee. */
  async expectEntry(text: RegExp) {
    await this.page.getByTestId('business-portfolio').getByRole('tab', { name: 'Transaktionen' }).click();
    await expect(this.page.getByTestId('pf-tx').filter({ hasText: text })).toHaveCount(1);
  }
}

test('record a buy, a sell, an option and a private investment and see their figures', async ({ page, request }) => {
  const pf = new PortfolioPage(page);
  await pf.open(request);

  // A buy of 10 at 100 with a fee of 10, recorded on the security's page.
  await pf.searchAndRecord('NESN.SW');
  await expect(pf.dialog()).toContainText('NESN.SW erfassen');
  await expect(pf.dialog()).toContainText('Kestrel führt keine Aufträge an einer Börse aus.');
  await pf.fill('Anzahl', '10');
  await pf.fill('Preis (CHF)', '100');
  await pf.fill('Gebühren (CHF)', '10');
  await pf.save();
  await expect(page.getByText('Kauf erfasst')).toBeVisible();
  await pf.positions();
  await pf.expectFigures('NESN.SW', { qty: '10', avg: '101.00' });
  await pf.expectEntry(/KAUF.*Nestl.*10 × 100\.00 CHF.*1’010\.00 CHF/);

  // A sell of 4: the basis keeps the average, whatever the sale price.
  await pf.searchAndRecord('NESN.SW');
  await pf.dialog().getByRole('tab', { name: 'Verkauf' }).click();
  await pf.fill('Anzahl', "1'000.5.0");
  await expect(pf.dialog().getByRole('button', { name: 'Speichern' })).toBeDisabled();
  await pf.fill('Anzahl', '4');
  await pf.fill('Preis (CHF)', '120,50');
  await pf.save();
  await expect(page.getByText('Verkauf erfasst')).toBeVisible();
  await pf.positions();
  await pf.expectFigures('NESN.SW', { qty: '6', avg: '101.00' });
  await pf.expectEntry(/VERKAUF.*4 × 120\.50 CHF.*482\.00 CHF/);

  // An option: two calls on NVDA at a premium of 9.40.
  await page.getByRole('button', { name: 'Option / Private Anlage' }).click();
  await pf.dialog().getByRole('tab', { name: 'Option' }).click();
  await pf.pick(pf.dialog().getByPlaceholder('Aktie, ETF, Krypto oder Währung suchen'), 'NVDA.US');
  await expect(pf.dialog().getByRole('button', { name: 'Ändern' })).toBeVisible();
  await pf.fill('Strike', '200');
  await pf.fill('Verfall', '2027-06-18');
  await pf.fill('Kontrakte', '2');
  await pf.fill('Prämie je Aktie', '9,40');
  await pf.save();
  await expect(page.getByText('Position erfasst')).toBeVisible();
  await pf.positions();
  await pf.expectFigures('NVDA-C200-2027-06-18', { qty: '2', avg: '9.40' });
  await expect(pf.row('NVDA-C200-2027-06-18')).toContainText('NVDA Call 200');
  await expect(pf.row('NVDA-C200-2027-06-18')).toContainText('NVDA.US · Option · USD');
  await pf.expectEntry(/KAUF.*NVDA Call 200.*2 × 9\.40 USD.*1’880\.00 USD/);

  // A private investment in the app's own number forms.
  await page.getByRole('button', { name: 'Option / Private Anlage' }).click();
  await pf.fill('Bezeichnung', 'Fonds (II) 2024');
  await pf.fill('Datum', '2024-05-01');
  await pf.fill('Investiert', "250'000");
  await pf.fill('Aktuelle Bewertung', '262’500');
  await pf.save();
  await pf.positions();
  await pf.expectFigures('FONDS-II-2024', { qty: '1', avg: '250’000.00' });
  await expect(pf.row('FONDS-II-2024').locator('[data-figure="value"]')).toHaveText('262’500');

  // Everything is still there after a reload.
  await page.reload();
  await pf.positions();
  await pf.expectFigures('NESN.SW', { qty: '6', avg: '101.00' });
  await pf.expectFigures('FONDS-II-2024', { qty: '1', avg: '250’000.00' });
});
