import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  ApiError,
  BAD_ANSWER,
  createApiClient,
  createSessionRequest,
  lookupPath,
  REQUEST_TIMEOUT_MS,
  UNREACHABLE,
  UNREACHABLE_SHORT,
  type Fetch,
} from './api';

interface Seen {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

/** A fetch that answers every request with the given status and body text and records what it got. */
function fakeFetch(status: number, body: string) {
  const seen: Seen[] = [];
  const fetch: Fetch = async (url, init) => {
    seen.push({
      url,
      method: String(init.method),
      headers: { ...(init.headers as Record<string, string>) },
      body: init.body === undefined ? undefined : JSON.parse(init.body instanceof Blob ? await init.body.text() : String(init.body)),
    });
    return new Response(body, { status });
  };
  return { fetch, seen };
}

async function failure(p: Promise<unknown>): Promise<ApiError> {
  try {
    await p;
  } catch (e) {
    expect(e).toBeInstanceOf(ApiError);
    return e as ApiError;
  }
  throw new Error('expected a failure');
}

/** A vault as the service sends it, and as the client holds it (the ciphertext's base64 as bytes). */
const VAULT_JSON = {
  version: 4,
  updatedAt: '2026-03-01T09:00:00.000Z',
  ciphertext: 'AAECAwQFBgcICQoLDA0ODw==',
  iv: 'AAAAAAAAAAAAAAAA',
  wrappedKey: 'k',
  wrapIv: 'w',
  kdfSalt: 's',
  kdfIterations: 600000,
};
const VAULT = { ...VAULT_JSON, ciphertext: new TextEncoder().encode(VAULT_JSON.ciphertext) };

afterEach(() => {
  vi.useRealTimers();
});

describe('account client', () => {
  it('puts exactly one slash between base URL and path and sends headers only where they belong', async () => {
    const { fetch, seen } = fakeFetch(200, '{"challengeId":"c1"}');
    const api = createApiClient('http://127.0.0.1:1///', { fetch });
    expect(await api.login('Anna@Example.ch', 'ab'.repeat(32))).toBe('c1');
    await api.deleteVault('tok');
    await api.logout('tok');
    expect(seen.map((s) => `${s.method} ${s.url}`)).toEqual([
      'POST http://127.0.0.1:1/auth/login',
      'DELETE http://127.0.0.1:1/vault',
      'POST http://127.0.0.1:1/auth/logout',
    ]);
    expect(seen[0].headers).toEqual({ 'Content-Type': 'application/json' });
    expect(seen[0].body).toEqual({ email: 'Anna@Example.ch', authKey: 'ab'.repeat(32) });
    expect(seen[1].headers).toEqual({ Authorization: 'Bearer tok' });
    expect(seen[2].headers).toEqual({ Authorization: 'Bearer tok' });
  });

  it.each([
    [401, '{"error":"Der Code ist falsch."}', 'Der Code ist falsch.'],
    [502, '<html>Bad Gateway</html>', 'Fehler 502'],
    [500, '{"error":""}', 'Fehler 500'],
    [409, '[1,2]', 'Fehler 409'],
  ])('fails on status %i with the message %#', async (status, body, message) => {
    const { fetch } = fakeFetch(status, body);
    const e = await failure(createApiClient('http://x', { fetch }).resend('c1'));
    expect([e.message, e.status]).toEqual([message, status]);
    expect(e.data).toEqual(body.startsWith('{') ? JSON.parse(body) : {});
  });

  it('takes a success without a JSON body where the caller needs nothing', async () => {
    const { fetch } = fakeFetch(200, 'OK');
    await expect(createApiClient('http://x', { fetch }).resend('c1')).resolves.toBeUndefined();
  });

  it('answers no vault on 404 and fails on 500', async () => {
    expect(await createApiClient('http://x', fakeFetch(404, '{"error":"Keine Cloud-Daten vorhanden."}')).getVault('t')).toBeNull();
    const e = await failure(createApiClient('http://x', fakeFetch(500, '{"error":"Interner Fehler"}')).getVault('t'));
    expect([e.message, e.status]).toEqual(['Interner Fehler', 500]);
    expect(await createApiClient('http://x', fakeFetch(200, JSON.stringify(VAULT_JSON))).getVault('t')).toEqual(VAULT);
  });

  it('uploads the vault as the JSON object of its fields with the ciphertext in base64', async () => {
    const { fetch, seen } = fakeFetch(200, '{"version":5,"updatedAt":"2026-03-01T09:00:00.000Z"}');
    const { version: _v, updatedAt: _u, ...upload } = { ...VAULT, baseVersion: 4 };
    expect(await createApiClient('http://x', { fetch }).putVault('t', upload)).toBe(5);
    expect(seen[0].headers).toEqual({ 'Content-Type': 'application/json', Authorization: 'Bearer t' });
    const { version: _v2, updatedAt: _u2, ...sent } = { ...VAULT_JSON, baseVersion: 4 };
    expect(seen[0].body).toEqual(sent);
  });

  it('counts a missing vault in the account answer as version 0', async () => {
    expect(await createApiClient('http://x', fakeFetch(200, '{"email":"a@b.ch","vault":null}')).me('t')).toBe(0);
    expect(await createApiClient('http://x', fakeFetch(200, '{"email":"a@b.ch"}')).me('t')).toBe(0);
    expect(await createApiClient('http://x', fakeFetch(200, '{"vault":{"version":7}}')).me('t')).toBe(7);
  });

  it.each([
    ['a challenge without id', (f: Fetch) => createApiClient('http://x', { fetch: f }).register('a@b.ch', 'k'), '{"challengeId":""}'],
    ['a sign-in with an empty token', (f: Fetch) => createApiClient('http://x', { fetch: f }).verify('c', '123456'), '{"token":"","user":{"email":"a@b.ch"}}'],
    ['a sign-in without user', (f: Fetch) => createApiClient('http://x', { fetch: f }).verify('c', '123456'), '{"token":"t"}'],
    ['an upload whose version is text', (f: Fetch) => createApiClient('http://x', { fetch: f }).putVault('t', { ...VAULT, baseVersion: 0 }), '{"version":"5"}'],
    ['an upload whose version is fractional', (f: Fetch) => createApiClient('http://x', { fetch: f }).putVault('t', { ...VAULT, baseVersion: 0 }), '{"version":5.5}'],
    ['an upload without version', (f: Fetch) => createApiClient('http://x', { fetch: f }).putVault('t', { ...VAULT, baseVersion: 0 }), '{}'],
    ['a vault without ciphertext', (f: Fetch) => createApiClient('http://x', { fetch: f }).getVault('t'), JSON.stringify({ ...VAULT_JSON, ciphertext: undefined })],
    ['a vault whose ciphertext is empty', (f: Fetch) => createApiClient('http://x', { fetch: f }).getVault('t'), JSON.stringify({ ...VAULT_JSON, ciphertext: '' })],
    ['an account whose vault version is text', (f: Fetch) => createApiClient('http://x', { fetch: f }).me('t'), '{"vault":{"version":"2"}}'],
  ])('refuses %s although the status is 200', async (_case, run, body) => {
    const e = await failure(run(fakeFetch(200, body).fetch));
    expect([e.message, e.status]).toEqual([BAD_ANSWER, 200]);
  });

  it('reports a refused connection as unreachable with status 0', async () => {
    const fetch: Fetch = () => Promise.reject(new TypeError('Failed to fetch'));
    const e = await failure(createApiClient('http://x', { fetch }).login('a@b.ch', 'k'));
    expect([e.message, e.status]).toEqual([UNREACHABLE, 0]);
  });

  it('gives up on a service that never answers after the time-out, as unreachable', async () => {
    vi.useFakeTimers();
    let signal: AbortSignal | undefined;
    const fetch: Fetch = (_url, init) =>
      new Promise((_resolve, reject) => {
        signal = init.signal ?? undefined;
        signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      });
    const put = failure(createApiClient('http://x', { fetch }).putVault('t', { ...VAULT, baseVersion: 3 }));
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS - 1);
    expect(signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const e = await put;
    expect([e.message, e.status]).toEqual([UNREACHABLE, 0]);
  });
});

describe('session request', () => {
  it('fails with 401 and sends nothing when no token is stored', async () => {
    const { fetch, seen } = fakeFetch(200, '{}');
    const request = createSessionRequest({ fetch, token: async () => null, baseUrl: () => 'http://x' });
    const e = await failure(request('GET', '/chat/summary'));
    expect([e.message, e.status, seen.length]).toEqual(['Bitte anmelden.', 401, 0]);
  });

  it('sends the stored token to the base URL of the moment and percent-encodes a looked-up address', async () => {
    const { fetch, seen } = fakeFetch(200, '{"id":"u2"}');
    let base = 'http://one/';
    const request = createSessionRequest({ fetch, token: async () => 'tok', baseUrl: () => base });
    await request('GET', lookupPath('anna+work@example.ch'));
    base = 'http://two';
    expect(await request('PUT', '/chat/profile', { displayName: 'Anna' })).toEqual({ id: 'u2' });
    expect(seen.map((s) => s.url)).toEqual(['http://one/chat/lookup?email=anna%2Bwork%40example.ch', 'http://two/chat/profile']);
    expect(seen[0].headers).toEqual({ Authorization: 'Bearer tok' });
    expect(seen[1].headers).toEqual({ Authorization: 'Bearer tok', 'Content-Type': 'application/json' });
  });

  it('carries no body in its errors and says unreachable in short', async () => {
    const refused = createSessionRequest({ ...fakeFetch(403, '{"error":"Nur für Mitglieder."}'), token: async () => 't', baseUrl: () => 'http://x' });
    const e = await failure(refused('GET', '/org'));
    expect([e.message, e.status, e.data]).toEqual(['Nur für Mitglieder.', 403, undefined]);
    const down = createSessionRequest({ fetch: () => Promise.reject(new TypeError('x')), token: async () => 't', baseUrl: () => 'http://x' });
    const d = await failure(down('GET', '/org'));
    expect([d.message, d.status]).toEqual([UNREACHABLE_SHORT, 0]);
  });
});
