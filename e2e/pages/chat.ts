// Page model of the chat page, and people who use it: each a browser context of its own with an
// account registered through the service under a real password, so the chat set-up can confirm it.
import { pbkdf2Sync, randomBytes } from 'node:crypto';
import { expect, type APIRequestContext, type Browser, type BrowserContext, type Locator, type Page } from '@playwright/test';
import { SERVICE_PORT } from '../../playwright.config';
import { outboxCode, storeSession } from './service-session';
import { ShellPage } from './shell';

export const SERVICE = `http://127.0.0.1:${SERVICE_PORT}`;

/** The login key as every device derives it from e-mail and password. */
export const loginKey = (email: string, password: string) =>
  pbkdf2Sync(password.normalize('NFKC'), `qx-login-kdf2:${email.trim().toLowerCase()}`, 600_000, 32, 'sha256').toString('hex');

/**
 * Whether the service answers a collaboration route at all: without a token it refuses with 401;
 * a service built without the route answers 404.
 */
export async function serviceOffers(request: APIRequestContext, path: string): Promise<boolean> {
  return (await request.get(`${SERVICE}${path}`)).status() !== 404;
}

export interface Account {
  readonly email: string;
  readonly password: string;
  readonly name: string;
}

export function newAccount(name: string): Account {
  return { email: `${name.toLowerCase()}-${randomBytes(4).toString('hex')}@example.ch`, password: `${name} sagt Grüezi 2026`, name };
}

/** A session token for the account: registered on first use, signed in again later (a second device). */
export async function sessionFor(request: APIRequestContext, account: Account, register: boolean): Promise<{ token: string; user: Record<string, unknown> }> {
  const start = await request.post(`${SERVICE}/auth/${register ? 'register' : 'login'}`, {
    data: { email: account.email, authKey: loginKey(account.email, account.password) },
  });
  expect(start.ok(), await start.text()).toBe(true);
  const { challengeId } = (await start.json()) as { challengeId: string };
  const verify = await request.post(`${SERVICE}/auth/verify`, { data: { challengeId, code: outboxCode(account.email) } });
  expect(verify.ok(), await verify.text()).toBe(true);
  const session = (await verify.json()) as { token: string; user: Record<string, unknown> };
  if (register) {
    const named = await request.put(`${SERVICE}/chat/profile`, { headers: { Authorization: `Bearer ${session.token}` }, data: { displayName: account.name } });
    expect(named.ok(), await named.text()).toBe(true);
  }
  return session;
}

export class ChatPage {
  readonly shell: ShellPage;
  readonly list: Locator;
  readonly messages: Locator;
  readonly composer: Locator;

  constructor(
    readonly page: Page,
    readonly context: BrowserContext,
    readonly account: Account,
  ) {
    this.shell = new ShellPage(page);
    this.list = page.locator('.chat-list');
    this.messages = page.getByTestId('chat-messages');
    this.composer = page.locator('textarea.chat-input');
  }

  /** A fresh business document in a new context, signed in as the account. */
  static async open(browser: Browser, request: APIRequestContext, account: Account, register = true): Promise<ChatPage> {
    const context = await browser.newContext();
    const page = await context.newPage();
    const chat = new ChatPage(page, context, account);
    await chat.shell.open();
    await chat.shell.startFresh();
    await chat.shell.switchEdition('BUSINESS');
    const session = await sessionFor(request, account, register);
    await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('business');
    await storeSession(page, session);
    return chat;
  }

  /** Opens a page anew, the chat page unless told otherwise (its list loads at once). */
  async visit(pageKey = 'chat'): Promise<void> {
    await this.shell.go('start');
    await this.shell.go(pageKey);
  }

  async setUp(): Promise<void> {
    await this.visit();
    const setup = this.page.getByTestId('chat-setup');
    await setup.getByPlaceholder('Passwort').fill(this.account.password);
    await setup.getByRole('button', { name: 'Einrichten' }).click();
    // Two password derivations of 600000 rounds each run before the list shows.
    await expect(this.list).toBeVisible({ timeout: 60_000 });
  }

  row(name: string): Locator {
    return this.list.locator('.chat-row', { hasText: name });
  }

  async createTeam(name: string, people: readonly Account[]): Promise<void> {
    await this.list.getByRole('button', { name: 'Neues Gespräch' }).click();
    const dialog = this.page.getByTestId('new-conversation');
    await dialog.getByPlaceholder('z.B. Investment-Komitee').fill(name);
    for (const p of people) {
      await dialog.locator('input[type="email"]').fill(p.email);
      await dialog.getByRole('button', { name: 'Hinzufügen' }).click();
      await expect(dialog.locator('.collab-people')).toContainText(p.email);
    }
    await this.shell.dialogs.getByRole('button', { name: 'Erstellen' }).click();
    await expect(this.page.locator('.chat-main-name')).toHaveText(name);
  }

  async send(text: string): Promise<void> {
    await this.composer.fill(text);
    await this.composer.press('Enter');
    await expect(this.composer).toHaveValue('');
  }

  /** The texts of the open conversation, in order. */
  texts(): Promise<string[]> {
    return this.messages.locator('.chat-text').allTextContents();
  }

  async manage(): Promise<Locator> {
    await this.page.locator('.chat-main-head').getByRole('button', { name: /^(Mitglieder|Details)$/ }).click();
    return this.page.getByTestId('manage-conversation');
  }
}
