// Page model of the backtest page and the script editor it opens.
import { expect, type Locator, type Page } from '@playwright/test';

export class BacktestPage {
  readonly strategy: Locator;
  readonly scriptChoice: Locator;
  readonly scriptError: Locator;
  readonly trades: Locator;
  readonly editor: Locator;
  readonly editorCode: Locator;
  readonly editorName: Locator;
  readonly editorStatus: Locator;

  constructor(readonly page: Page) {
    const content = page.locator('main.content');
    this.strategy = content.getByRole('combobox', { name: 'Strategie', exact: true });
    this.scriptChoice = content.getByRole('combobox', { name: 'Skript', exact: true });
    this.scriptError = content.getByTestId('script-error');
    this.trades = content.locator('tr[data-trade]');
    this.editor = page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: 'Eigene Indikatoren und Strategien' }) });
    this.editorCode = this.editor.getByLabel('Code');
    this.editorName = this.editor.getByLabel('Name');
    this.editorStatus = this.editor.getByRole('status');
  }

  figure(label: string): Locator {
    return this.page.locator(`main.content [data-figure="${label}"]`);
  }

  async chooseStrategy(label: string): Promise<void> {
    await this.strategy.selectOption({ label });
  }

  /** Replaces the editor's code as typed, so the live check runs on every keystroke. */
  async typeCode(code: string): Promise<void> {
    await this.editorCode.fill('');
    await this.editorCode.pressSequentially(code);
  }

  async saveAndApply(): Promise<void> {
    await this.editor.getByRole('button', { name: 'Speichern und anwenden' }).click();
    await expect(this.editor).toBeHidden();
  }
}
