// Page model of the account page ("Konto & Cloud") and the preview's stored state, plus the service's
// outbox, where the e-mail codes land.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, type Locator, type Page } from '@playwright/test';
import { SERVICE_DATA } from '../../playwright.config';
import type { ShellPage } from './shell';

const OUTBOX = join(SERVICE_DATA, 'outbox');

/** The newest code mailed to the address, waiting for the message when it is not there yet. */
export async function codeFor(email: string, after = 0): Promise<string> {
  let code = '';
  await expect
    .poll(() => {
      let names: string[] = [];
      try {
        names = readdirSync(OUTBOX).sort();
      } catch {
        return '';
      }
      for (const name of names.reverse()) {
        if (Number(name.split('-')[0]) < after) break;
        const text = readFileSync(join(OUTBOX, name), 'utf8');
        if (!text.startsWith(`To: ${email}\n`)) continue;
        code = /^(\d{6})$/m.exec(text)?.[1] ?? '';
        return code;
      }
      return '';
    })
    .toMatch(/^\d{6}$/);
  return code;
}

export interface StoredDevice {
  storage: 'local' | 'cloud';
  cloudVersion: number;
  dirty: boolean;
  account?: { email: string };
  wrap?: unknown;
  lastSyncAt?: string;
}
export interface StoredDocument {
  settings: { userName: string; edition: string };
  device: StoredDevice;
  [key: string]: unknown;
}

export class AccountPage {
  readonly form: Locator;
  readonly card: Locator;

  constructor(
    readonly page: Page,
    readonly shell: ShellPage,
  ) {
    this.form = page.getByTestId('sign-in-form');
    this.card = page.getByTestId('account-card');
  }

  async open(): Promise<void> {
    await this.shell.go('account');
  }

  field(label: string): Locator {
    return this.page.locator('label.field').filter({ hasText: label }).locator('input');
  }

  async fillCredentials(mode: 'login' | 'register', email: string, password: string): Promise<void> {
    await this.form.getByRole('tab', { name: mode === 'register' ? 'Konto erstellen' : 'Anmelden' }).click();
    await this.field('E-Mail').fill(email);
    await this.form.locator('label.field').filter({ hasText: /^Passwort/ }).first().locator('input').fill(password);
    if (mode === 'register') {
      await this.field('Passwort wiederholen').fill(password);
      await this.form.getByRole('checkbox').check();
    }
  }

  /** Sends the credentials and waits for the code step. */
  async requestCode(mode: 'login' | 'register', email: string, password: string): Promise<number> {
    await this.fillCredentials(mode, email, password);
    const sent = Date.now() - 1000;
    await this.form.getByRole('button', { name: mode === 'register' ? 'Konto erstellen' : 'Weiter' }).click();
    await expect(this.page.getByTestId('code-form')).toBeVisible({ timeout: 20_000 });
    return sent;
  }

  async enterCode(email: string, after: number): Promise<void> {
    await this.field('Code aus der E-Mail').fill(await codeFor(email, after));
    await this.page.getByRole('button', { name: 'Bestätigen' }).click();
  }

  storageChoice(mode: 'local' | 'cloud'): Locator {
    return this.card.locator(`button.cloud-choice[data-storage="${mode}"]`);
  }
}

/** What the preview keeps in browser storage: the data file and the secrets. */
export async function stored(page: Page): Promise<{ doc: StoredDocument; secrets: Record<string, string>; beforeCloud: string | null; text: string }> {
  return page.evaluate(() => {
    const secrets: Record<string, string> = {};
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i)!;
      if (key.startsWith('orlan-secret-')) secrets[key.slice('orlan-secret-'.length)] = localStorage.getItem(key)!;
    }
    const text = localStorage.getItem('orlan-data') ?? '{}';
    return { doc: JSON.parse(text) as StoredDocument, secrets, beforeCloud: localStorage.getItem('orlan-data-before-cloud'), text };
  });
}

/** Counts the before-cloud copies written in this tab, across reloads. */
export async function countBeforeCloudCopies(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (this: Storage, key: string, value: string) {
      if (this === localStorage && key === 'orlan-data-before-cloud') {
        sessionStorage.setItem('before-cloud-copies', String(Number(sessionStorage.getItem('before-cloud-copies') ?? 0) + 1));
      }
      return set.call(this, key, value);
    };
  });
}

export async function beforeCloudCopies(page: Page): Promise<number> {
  return page.evaluate(() => Number(sessionStorage.getItem('before-cloud-copies') ?? 0));
}

/**
 * A stand-in for the desktop host's channel whose data file, secrets and written files live in the
 * tab's session storage, so they survive a reload as they survive a restart of the host.
 */
export async function installMemoryHost(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const get = (key: string) => sessionStorage.getItem(`host-${key}`);
    const put = (key: string, value: string) => sessionStorage.setItem(`host-${key}`, value);
    const files = (): Record<string, string> => JSON.parse(get('files') ?? '{}') as Record<string, string>;
    const answer = (command: string, args: Record<string, string>): unknown => {
      switch (command) {
        case 'load_state':
          return get('data');
        case 'save_state':
          put('data', args.data);
          return null;
        case 'data_location':
          return '/home/bert/.local/share/kestrel/orlan-data.json';
        case 'secret_get':
          return get(`secret-${args.name}`);
        case 'secret_set':
          put(`secret-${args.name}`, args.value);
          return null;
        case 'secret_delete':
          sessionStorage.removeItem(`host-secret-${args.name}`);
          return null;
        case 'write_text_file':
          put('files', JSON.stringify({ ...files(), [args.path]: args.content }));
          return null;
        case 'window_is_maximized':
          return false;
        default:
          return null;
      }
    };
    (window as unknown as { webkit: unknown }).webkit = {
      messageHandlers: {
        kestrel: {
          postMessage: (m: { command: string; args: Record<string, string> }) => Promise.resolve(answer(m.command, m.args ?? {})),
        },
      },
    };
  });
}

/** The memory host's data file, secrets and written files. */
export async function hostState(page: Page): Promise<{ doc: StoredDocument; text: string; secrets: Record<string, string>; files: Record<string, string> }> {
  return page.evaluate(() => {
    const secrets: Record<string, string> = {};
    for (let i = 0; i < sessionStorage.length; i++) {
      const key = sessionStorage.key(i)!;
      if (key.startsWith('host-secret-')) secrets[key.slice('host-secret-'.length)] = sessionStorage.getItem(key)!;
    }
    const text = sessionStorage.getItem('host-data') ?? '{}';
    const files = JSON.parse(sessionStorage.getItem('host-files') ?? '{}') as Record<string, string>;
    return { doc: JSON.parse(text) as StoredDocument, text, secrets, files };
  });
}
