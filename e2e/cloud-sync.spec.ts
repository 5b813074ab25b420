// Two browser contexts are two devices of one account, against the real service on loopback. Device A
// is the browser preview; device B runs with a stand-in host channel, so its secrets and its
// before-cloud copies go through the host's commands.
import { expect, test, type Browser, type Page } from '@playwright/test';
import { AccountPage, beforeCloudCopies, countBeforeCloudCopies, hostState, installMemoryHost, stored, type StoredDocument } from './pages/account';
import { ShellPage } from './pages/shell';

const PASSWORD = 'Ein Satz, den nur ich kenne';

interface Device {
  page: Page;
  shell: ShellPage;
  account: AccountPage;
  errors: string[];
  host: boolean;
}

async function device(browser: Browser, host = false): Promise<Device> {
  const context = await browser.newContext();
  const page = await context.newPage();
  if (host) await installMemoryHost(page);
  else await countBeforeCloudCopies(page);
  const shell = new ShellPage(page);
  const errors = shell.watchErrors();
  return { page, shell, account: new AccountPage(page, shell), errors, host };
}

async function setName(d: Device, name: string): Promise<void> {
  await d.shell.go('settings');
  await d.page.locator('label.field').filter({ hasText: 'Ihr Name' }).locator('input').fill(name);
}

/** The device's data file, secrets and before-cloud copies, wherever the device keeps them. */
async function saved(d: Device): Promise<{ doc: StoredDocument; text: string; secrets: Record<string, string>; copies: string[] }> {
  if (d.host) {
    const h = await hostState(d.page);
    return { ...h, copies: Object.keys(h.files).sort().map((path) => h.files[path]) };
  }
  const s = await stored(d.page);
  return { ...s, copies: s.beforeCloud === null ? [] : [s.beforeCloud] };
}

/** Waits until the device has uploaded everything (or applied a download) up to the version. */
async function synced(d: Device, version: number): Promise<void> {
  await expect.poll(async () => (await saved(d)).doc.device, { timeout: 20_000 }).toMatchObject({ cloudVersion: version, dirty: false });
}

const userName = async (d: Device) => (await saved(d)).doc.settings.userName;
const lastCopyName = async (d: Device) => (JSON.parse((await saved(d)).copies.at(-1)!) as StoredDocument).settings.userName;

test('two devices of one account stay in step through the service, with both conflict answers', async ({ browser }) => {
  test.setTimeout(180_000);
  const email = `anna.${Date.now()}@example.ch`;
  const a = await device(browser);
  const b = await device(browser, true);

  // Device A: a household, then an account, then the cloud.
  await a.shell.open();
  await a.shell.startFresh();
  await setName(a, 'Anna');
  await a.account.open();
  const sentA = await a.account.requestCode('register', `  ${email.toUpperCase()} `.trim().toLowerCase(), PASSWORD);
  await expect(a.page.getByText(`Wir haben Ihnen einen 6-stelligen Code an ${email} geschickt. Er ist 10 Minuten gültig.`)).toBeVisible();
  await a.account.enterCode(email, sentA);
  await expect(a.shell.toast('Konto erstellt und E-Mail bestätigt.')).toBeVisible({ timeout: 20_000 });
  await expect(a.account.card).toBeVisible();
  await expect(a.page.getByTestId('account-email')).toHaveText(email);
  await expect(a.account.storageChoice('local')).toHaveAttribute('aria-pressed', 'true');
  await expect(a.page.getByTestId('sync-status')).toHaveText('Nur auf diesem Gerät');
  await expect(a.page.getByTestId('storage-status')).toHaveText('Nur lokal');
  await expect.poll(async () => Object.keys((await stored(a.page)).secrets).sort()).toEqual(['chat-key', 'data-key', 'session-token']);
  // The edition is locked while signed in.
  await expect(a.shell.editionTab('BUSINESS')).toHaveCount(0);

  await a.account.storageChoice('cloud').click();
  await synced(a, 1);
  await expect(a.account.storageChoice('cloud')).toHaveAttribute('aria-pressed', 'true');
  await expect(a.page.getByTestId('sync-status')).toHaveText(/^Zuletzt \d{1,2}\. \S+, \d{2}:\d{2}$/);
  await expect(a.page.getByTestId('storage-status')).toHaveText('Cloud verschlüsselt');
  const secretsA = (await stored(a.page)).secrets;
  const fileA = (await stored(a.page)).text;
  for (const value of [secretsA['session-token'], secretsA['data-key'], JSON.parse(secretsA['chat-key']).priv as string, PASSWORD]) {
    expect(fileA).not.toContain(value);
  }

  // Device B has its own data, signs in and takes over the cloud copy.
  await b.shell.open();
  await b.shell.startFresh();
  await setName(b, 'Bert');
  await b.account.open();
  const sentB = await b.account.requestCode('login', email, PASSWORD);
  await b.account.enterCode(email, sentB);
  const takeover = b.shell.dialog('Cloud-Daten gefunden');
  await expect(takeover).toBeVisible({ timeout: 20_000 });
  await expect(takeover).toContainText(/In Ihrer Cloud liegen verschlüsselte Daten vom \d{1,2}\. \S+ \d{4}, \d{2}:\d{2}\./);
  await takeover.getByRole('button', { name: 'Cloud-Daten laden' }).click();
  await expect(b.shell.toast('Cloud-Daten geladen. Synchronisation ist aktiv.')).toBeVisible();
  await synced(b, 1);
  expect(await userName(b)).toBe('Anna');
  const copies = Object.keys((await hostState(b.page)).files);
  expect(copies).toHaveLength(1);
  expect(copies[0]).toMatch(/^\/home\/bert\/\.local\/share\/kestrel\/orlan-data\.before-cloud-\d{13}\.json$/);
  expect(await lastCopyName(b)).toBe('Bert');
  expect(Object.keys(JSON.parse((await saved(b)).copies[0]) as object)).not.toContain('device');
  // The secrets went to the credential store, never into the data file; the same password recovers
  // the same chat key pair on the second device.
  const secretsB = (await saved(b)).secrets;
  expect(Object.keys(secretsB).sort()).toEqual(['chat-key', 'data-key', 'session-token']);
  expect(secretsB['data-key']).toBe(secretsA['data-key']);
  expect(JSON.parse(secretsB['chat-key']).pub).toBe(JSON.parse(secretsA['chat-key']).pub);
  const fileB = (await saved(b)).text;
  for (const value of [secretsB['session-token'], secretsB['data-key'], JSON.parse(secretsB['chat-key']).priv as string, PASSWORD]) {
    expect(fileB).not.toContain(value);
  }

  // An edit on A reaches B at B's next start; a start without edits asks and sends nothing.
  await setName(a, 'Anna Zwei');
  await synced(a, 2);
  await b.page.reload();
  await synced(b, 2);
  expect(await userName(b)).toBe('Anna Zwei');
  expect((await saved(b)).copies).toHaveLength(2);
  await b.page.reload();
  await expect(b.shell.sidebar).toBeVisible();
  await b.page.waitForTimeout(3000); // longer than the upload delay: nothing may follow
  await expect(b.shell.dialogs).toHaveCount(0);
  expect((await saved(b)).doc.device).toMatchObject({ cloudVersion: 2, dirty: false });
  expect((await saved(b)).copies).toHaveLength(2);

  // A real conflict: A uploads version 3, B edits on version 2 and keeps its own.
  await setName(a, 'A gewinnt nicht');
  await synced(a, 3);
  await setName(b, 'B behält');
  const conflict = b.shell.dialog('Auf einem anderen Gerät gespeichert');
  await expect(conflict).toBeVisible({ timeout: 20_000 });
  await conflict.getByRole('button', { name: 'Meine Version behalten' }).click();
  await synced(b, 4);
  expect(await userName(b)).toBe('B behält');
  expect((await saved(b)).copies).toHaveLength(2);
  // A had no edits: its restart takes the newer version, keeping its own in browser storage.
  await a.page.reload();
  await synced(a, 4);
  expect(await userName(a)).toBe('B behält');
  expect(await beforeCloudCopies(a.page)).toBe(1);
  expect(await lastCopyName(a)).toBe('A gewinnt nicht');

  // And the other answer: B loads A's newer version; its own edit stays in the before-cloud copy.
  await setName(a, 'A gewinnt');
  await synced(a, 5);
  await setName(b, 'B verliert');
  await expect(conflict).toBeVisible({ timeout: 20_000 });
  await conflict.getByRole('button', { name: 'Cloud-Version laden' }).click();
  await synced(b, 5);
  expect(await userName(b)).toBe('A gewinnt');
  expect((await saved(b)).copies).toHaveLength(3);
  expect(await lastCopyName(b)).toBe('B verliert');
  await b.shell.go('settings');
  await expect(b.page.locator('label.field').filter({ hasText: 'Ihr Name' }).locator('input')).toHaveValue('A gewinnt');

  // Signing out removes every secret and keeps the document.
  await b.account.open();
  await b.page.getByRole('button', { name: 'Abmelden' }).click();
  await expect(b.shell.toast('Abgemeldet. Ihre Daten bleiben auf diesem Gerät.')).toBeVisible();
  await expect(b.account.form).toBeVisible();
  const after = await saved(b);
  expect(after.secrets).toEqual({});
  await expect.poll(async () => (await saved(b)).doc.device).toEqual({ storage: 'local', apiUrl: expect.any(String), cloudVersion: 0, dirty: false });
  expect(after.doc.settings.userName).toBe('A gewinnt');
  await expect(b.page.getByTestId('storage-status')).toHaveText('Nur lokal');
  expect([...a.errors, ...b.errors]).toEqual([]);
});
