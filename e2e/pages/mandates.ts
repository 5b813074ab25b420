// Page model of the client mandates page, used by people of a ChatPage.
import { expect, type Locator, type Page } from '@playwright/test';
import type { Account, ChatPage } from './chat';

export class MandatesPage {
  readonly page: Page;
  readonly list: Locator;
  readonly detail: Locator;
  readonly error: Locator;
  readonly saveBar: Locator;

  constructor(readonly user: ChatPage) {
    this.page = user.page;
    this.list = this.page.getByTestId('mandate-list');
    this.detail = this.page.getByTestId('mandate-detail');
    this.error = this.page.getByTestId('mandate-error');
    this.saveBar = this.page.getByTestId('mandate-savebar');
  }

  open(): Promise<void> {
    return this.user.visit('mandates');
  }

  /** A new mandate with the given rights for colleagues; it opens afterwards. */
  async create(name: string, rights: readonly [Account, 'Lesen' | 'Bearbeiten' | 'Verwalten'][] = []): Promise<void> {
    await this.page.getByRole('button', { name: 'Neuer Mandant' }).click();
    const dialog = this.page.getByTestId('new-mandate');
    await dialog.getByPlaceholder('z.B. Familie Muster oder Muster Holding AG').fill(name);
    for (const [person, right] of rights) await dialog.getByLabel(`Recht für ${person.name}`).selectOption({ label: right });
    await this.user.shell.dialogs.getByRole('button', { name: 'Erstellen' }).click();
    await expect(this.detail.locator('.md-title')).toHaveText(name, { timeout: 20_000 });
  }

  async openMandate(name: string): Promise<void> {
    await this.list.getByTestId('mandate-row').filter({ hasText: name }).click();
    await expect(this.detail).toBeVisible();
  }

  tab(name: 'Positionen' | 'Rebalancing' | 'Bericht' | 'Zugriff' | 'Stammdaten'): Promise<void> {
    return this.page.getByRole('tab', { name, exact: true }).click();
  }

  cash(): Locator {
    return this.page.getByTestId('mandate-cash');
  }

  async save(): Promise<void> {
    await this.saveBar.getByRole('button', { name: 'Speichern' }).click();
  }

  /** Chooses a right for a member on the access tab; "Kein Zugriff" is confirmed. */
  async setRight(person: Account, right: 'Kein Zugriff' | 'Lesen' | 'Bearbeiten' | 'Verwalten'): Promise<void> {
    await this.tab('Zugriff');
    await this.page.getByTestId('mandate-access').getByLabel(`Recht für ${person.name}`).selectOption({ label: right });
    if (right === 'Kein Zugriff') await this.user.shell.dialog('Zugriff entziehen?').getByRole('button', { name: 'Entziehen' }).click();
  }

  keyNote(): Locator {
    return this.page.getByTestId('mandate-key-note');
  }
}
