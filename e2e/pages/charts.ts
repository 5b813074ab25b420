// Page models of the chart pages and the security page.
import { expect, type APIRequestContext, type Locator, type Page } from '@playwright/test';
import { signInThroughService } from './service-session';
import { ShellPage } from './shell';

/** A fresh business document, signed in with a new account of the service. */
export async function signedInBusiness(page: Page, request: APIRequestContext, prefix: string): Promise<ShellPage> {
  const shell = new ShellPage(page);
  await shell.open();
  await shell.startFresh();
  await shell.switchEdition('BUSINESS');
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"edition":"business"');
  await signInThroughService(page, request, prefix);
  await expect(shell.sidebar).toBeVisible();
  return shell;
}

export class ChartPanelModel {
  constructor(readonly root: Locator) {}

  canvas(): Locator {
    return this.root.locator('canvas');
  }

  async waitForChart(): Promise<void> {
    await expect(this.canvas()).toBeVisible({ timeout: 15_000 });
  }

  async interval(label: string): Promise<void> {
    await this.root.getByRole('group', { name: 'Intervall' }).getByRole('button', { name: label, exact: true }).click();
  }

  intervalButton(label: string): Locator {
    return this.root.getByRole('group', { name: 'Intervall' }).getByRole('button', { name: label, exact: true });
  }

  async chartType(current: string, next: string): Promise<void> {
    await this.root.getByRole('button', { name: `${current} ▾` }).click();
    await this.root.getByRole('menuitem', { name: next }).click();
  }

  chip(text: string): Locator {
    return this.root.locator('.chip', { hasText: text });
  }

  /** Adds the first catalogue entry found by the search through the indicator dialog. */
  async addIndicator(search: string): Promise<void> {
    const page = this.root.page();
    await this.root.getByRole('button', { name: /^INDIKATOREN/ }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByPlaceholder('Suchen, z.B. RSI oder Bollinger').fill(search);
    await dialog.locator('.ip-entry').first().click();
    await page.keyboard.press('Escape');
    await expect(dialog).toHaveCount(0);
  }

  /** Draws a trend line across the middle of the chart with two clicks. */
  async drawTrendLine(): Promise<void> {
    await this.root.getByRole('button', { name: 'LINIEN ▾' }).click();
    await this.root.getByRole('menuitem', { name: /^Trendlinie/ }).click();
    const box = (await this.canvas().boundingBox())!;
    await this.root.page().mouse.click(box.x + box.width * 0.3, box.y + 200);
    await this.root.page().mouse.click(box.x + box.width * 0.6, box.y + 200);
  }

  async addComparison(query: string, symbol: string): Promise<void> {
    await this.root.getByRole('button', { name: 'TITEL' }).click();
    await this.root.getByPlaceholder('Titel zum Vergleichen suchen').fill(query);
    await this.root.getByRole('option').filter({ hasText: symbol }).first().click();
  }
}

export class SecurityPageModel {
  constructor(readonly page: Page) {}

  get content(): Locator {
    return this.page.locator('main.content');
  }

  tab(label: string): Locator {
    return this.content.getByRole('tab', { name: label, exact: true });
  }

  panel(): ChartPanelModel {
    return new ChartPanelModel(this.content.locator('.chart-panel').first());
  }
}

export class ChartsPageModel {
  constructor(readonly page: Page) {}

  get content(): Locator {
    return this.page.locator('main.content');
  }

  async layout(label: string): Promise<void> {
    await this.content.getByRole('group', { name: 'Layout' }).getByRole('button', { name: label, exact: true }).click();
  }

  cells(): Locator {
    return this.content.locator('.chart-cell');
  }

  cell(n: number): Locator {
    return this.content.locator(`.chart-cell[data-pane="${n}"]`);
  }

  async searchAndPick(query: string, symbol: string): Promise<void> {
    const box = this.content.getByRole('combobox');
    await expect(box).toBeVisible();
    await this.page.keyboard.press('Control+K');
    await expect(box).toBeFocused();
    await this.page.keyboard.type(query);
    await expect(this.content.getByRole('option').first()).toContainText(symbol);
    await this.page.keyboard.press('Enter');
  }
}
