// Page models of the organisation page and the notes page, used by people of a ChatPage.
import { expect, type Locator, type Page } from '@playwright/test';
import type { Account, ChatPage } from './chat';
import { SERVICE } from './chat';

export class OrganisationPage {
  readonly page: Page;
  readonly members: Locator;

  constructor(readonly user: ChatPage) {
    this.page = user.page;
    this.members = this.page.getByTestId('org-members');
  }

  open(): Promise<void> {
    return this.user.visit('org');
  }

  async create(name: string): Promise<void> {
    const form = this.page.getByTestId('org-create');
    await form.getByPlaceholder('Name der Firma, z.B. Muster Vermögensverwaltung AG').fill(name);
    await form.getByRole('button', { name: 'Erstellen' }).click();
    await expect(this.members).toBeVisible({ timeout: 20_000 });
  }

  async invite(person: Account, role: 'Mitglied' | 'Administrator'): Promise<void> {
    await this.page.locator('label.field', { hasText: 'Person einladen' }).locator('input').fill(person.email);
    await this.page.getByLabel('Rolle der eingeladenen Person').selectOption({ label: role });
    await this.page.getByRole('button', { name: 'Einladen' }).click();
    await expect(this.row(person)).toBeVisible();
  }

  row(person: Account): Locator {
    return this.members.locator(`tr[data-member="${person.email}"]`);
  }

  async remove(person: Account): Promise<void> {
    await this.row(person).getByRole('button', { name: 'Entfernen' }).click();
    await this.user.shell.dialog('Person entfernen?').getByRole('button', { name: 'Entfernen' }).click();
    await expect(this.row(person)).toHaveCount(0);
  }

  keyVersion(): Locator {
    return this.page.getByText(/^Schlüsselversion \d+\./);
  }
}

export class NotesPage {
  readonly page: Page;
  readonly list: Locator;

  constructor(readonly user: ChatPage) {
    this.page = user.page;
    this.list = this.page.getByTestId('notes-list');
  }

  open(): Promise<void> {
    return this.user.visit('notes');
  }

  async write(search: string, title: string, thesis: string, target = ''): Promise<void> {
    await this.list.getByRole('button', { name: 'Neue Notiz' }).click();
    const editor = this.page.getByTestId('note-editor');
    await editor.getByRole('combobox').fill(search);
    await editor.locator('.security-search').getByRole('option').first().click();
    await editor.getByPlaceholder('z.B. Qualität zum fairen Preis').fill(title);
    await editor.getByRole('tab', { name: 'Kaufen', exact: true }).click();
    await editor.getByPlaceholder('optional').fill(target);
    await editor.locator('textarea').fill(thesis);
    await this.user.shell.dialogs.getByRole('button', { name: 'Speichern' }).click();
    await expect(this.list.locator('.note-title', { hasText: title })).toBeVisible({ timeout: 20_000 });
  }

  titles(): Promise<string[]> {
    return this.list.locator('.note-title').allTextContents();
  }
}

/** A request as the account behind a page, straight to the service. */
export async function asUser(user: ChatPage, method: 'GET' | 'POST', path: string, data?: object): Promise<{ status: number; body: Record<string, unknown> }> {
  const token = await user.page.evaluate(() => localStorage.getItem('orlan-secret-session-token'));
  const response = await user.page.request.fetch(`${SERVICE}${path}`, { method, headers: { Authorization: `Bearer ${token}` }, data });
  return { status: response.status(), body: (await response.json().catch(() => ({}))) as Record<string, unknown> };
}
