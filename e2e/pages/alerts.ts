// Page model of the alerts page and the alert editor dialog.
import { expect, type Locator, type Page } from '@playwright/test';

export class AlertsPage {
  readonly dialog: Locator;

  constructor(
    readonly page: Page,
    readonly content: Locator,
  ) {
    this.dialog = page.getByRole('dialog');
  }

  search(): Locator {
    return this.dialog.getByPlaceholder('Aktie, ETF, Krypto oder Währung suchen');
  }

  section(title: RegExp): Locator {
    return this.content.locator('.section').filter({ has: this.page.locator('.section-head', { hasText: title }) });
  }

  rows(): Locator {
    return this.content.locator('.alert-row');
  }

  row(text: string): Locator {
    return this.rows().filter({ hasText: text });
  }

  /** Fills the open editor: a security found by search, a condition and a mark as typed. */
  async fill(search: string | null, condition: string, value: string): Promise<void> {
    await expect(this.dialog).toBeVisible();
    if (search !== null) {
      const box = this.search();
      await expect(box).toBeFocused();
      await box.fill(search);
      await expect(this.dialog.getByRole('listbox').getByRole('option').first()).toHaveAttribute('aria-selected', 'true');
      await box.press('Enter');
      await expect(this.search()).toHaveCount(0);
    }
    await this.dialog.locator('select').selectOption({ label: condition });
    await this.dialog.getByPlaceholder('0').fill(value);
  }

  save(): Locator {
    return this.dialog.getByRole('button', { name: 'Speichern' });
  }
}
