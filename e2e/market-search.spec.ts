// Signed in, the market page finds Nestlé by keyboard, opens its security page and says that
// the figures are demonstration data.
import { expect, test, type APIRequestContext } from '@playwright/test';
import { randomBytes } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { SERVICE_DATA, SERVICE_PORT } from '../playwright.config';
import { ShellPage } from './pages/shell';

const SERVICE = `http://127.0.0.1:${SERVICE_PORT}`;
const OUTBOX = join(SERVICE_DATA, 'outbox');

/** The newest confirmation code sent to `email`: the code stands alone on its own line. */
function codeFor(email: string): string {
  const files = readdirSync(OUTBOX).sort().reverse();
  for (const f of files) {
    const text = readFileSync(join(OUTBOX, f), 'utf8');
    if (!text.includes(email)) continue;
    const code = text.split('\n').find((line) => /^\d{6}$/.test(line.trim()));
    if (code) return code.trim();
  }
  throw new Error(`no code for ${email} in ${OUTBOX}`);
}

/** Registers a fresh account through the service, as the sign-in page does, and answers its session. */
async function register(request: APIRequestContext): Promise<{ token: string; user: Record<string, unknown> }> {
  const email = `markt-${randomBytes(4).toString('hex')}@example.ch`;
  const authKey = randomBytes(32).toString('hex');
  const start = await request.post(`${SERVICE}/auth/register`, { data: { email, authKey } });
  expect(start.ok(), await start.text()).toBe(true);
  const { challengeId } = (await start.json()) as { challengeId: string };
  const verify = await request.post(`${SERVICE}/auth/verify`, { data: { challengeId, code: codeFor(email) } });
  expect(verify.ok(), await verify.text()).toBe(true);
  return (await verify.json()) as { token: string; user: Record<string, unknown> };
}

test('signed in, search Nestlé with the keyboard, pick it and see the demo badge', async ({ page, request }) => {
  const shell = new ShellPage(page);
  const errors = shell.watchErrors();
  const session = await register(request);

  // Start a document, then sign it in the way the account page leaves it: the token in the
  // secret store and the account in the device state.
  await shell.open();
  await shell.startFresh();
  await shell.switchEdition('BUSINESS');
  await expect
    .poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? ''))
    .toContain('"edition":"business"');
  await page.evaluate(({ token, user }) => {
    const data = JSON.parse(localStorage.getItem('orlan-data') ?? '{}') as { device?: Record<string, unknown> };
    data.device = { ...(data.device ?? {}), account: user };
    localStorage.setItem('orlan-data', JSON.stringify(data));
    localStorage.setItem('orlan-secret-session-token', token);
  }, session);
  await page.reload();
  await expect(shell.sidebar).toBeVisible();

  await shell.go('markets');
  test.skip(
    (await shell.content.locator('[data-placeholder]').count()) > 0,
    'the markets overview page is not part of this build yet',
  );

  await page.keyboard.press('Control+K');
  const box = shell.content.getByRole('combobox');
  await expect(box).toBeFocused();
  await page.keyboard.type('Nestlé');
  const first = shell.content.getByRole('option').first();
  await expect(first).toContainText('NESN.SW');
  await expect(first).toHaveAttribute('aria-selected', 'true');
  await expect(shell.content.locator('.demo-badge')).toHaveText('DEMODATEN');
  await page.keyboard.press('Enter');
  await expect(shell.content).toHaveAttribute('data-page', 'security');
  expect(errors).toEqual([]);
});
