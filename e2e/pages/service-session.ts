// Signs a browser preview in through the service's own endpoints, the way the account page leaves
// a device: the token in the secret store and the account in the device state. For journeys that
// need market data but are not about signing in.
import { expect, type APIRequestContext, type Page } from '@playwright/test';
import { randomBytes } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { SERVICE_DATA, SERVICE_PORT } from '../../playwright.config';

const SERVICE = `http://127.0.0.1:${SERVICE_PORT}`;
const OUTBOX = join(SERVICE_DATA, 'outbox');

/** The newest confirmation code sent to `email`: the code stands alone on its own line. */
export function outboxCode(email: string): string {
  const files = readdirSync(OUTBOX).sort().reverse();
  for (const f of files) {
    const text = readFileSync(join(OUTBOX, f), 'utf8');
    if (!text.includes(email)) continue;
    const code = text.split('\n').find((line) => /^\d{6}$/.test(line.trim()));
    if (code) return code.trim();
  }
  throw new Error(`no code for ${email} in ${OUTBOX}`);
}

/** Registers a fresh account through the service and answers its session. */
export async function registerThroughService(
  request: APIRequestContext,
  prefix = 'journey',
): Promise<{ token: string; user: Record<string, unknown> }> {
  const email = `${prefix}-${randomBytes(4).toString('hex')}@example.ch`;
  const authKey = randomBytes(32).toString('hex');
  const start = await request.post(`${SERVICE}/auth/register`, { data: { email, authKey } });
  expect(start.ok(), await start.text()).toBe(true);
  const { challengeId } = (await start.json()) as { challengeId: string };
  const verify = await request.post(`${SERVICE}/auth/verify`, { data: { challengeId, code: outboxCode(email) } });
  expect(verify.ok(), await verify.text()).toBe(true);
  return (await verify.json()) as { token: string; user: Record<string, unknown> };
}

/**
 * Signs the open preview in with a fresh account and reloads it. The document must already be
 * stored (the edition is locked once signed in, so choose it before).
 */
export async function signInThroughService(page: Page, request: APIRequestContext, prefix?: string): Promise<void> {
  const session = await registerThroughService(request, prefix);
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).not.toBe('');
  await storeSession(page, session);
}

/** Leaves the preview signed in as the account page does (token and account), and reloads it. */
export async function storeSession(page: Page, session: { token: string; user: Record<string, unknown> }): Promise<void> {
  await page.evaluate(({ token, user }) => {
    const data = JSON.parse(localStorage.getItem('orlan-data') ?? '{}') as { device?: Record<string, unknown> };
    data.device = { ...(data.device ?? {}), account: user };
    localStorage.setItem('orlan-data', JSON.stringify(data));
    localStorage.setItem('orlan-secret-session-token', token);
  }, session);
  await page.reload();
}
