// The client side of the Kestrel service's JSON interface: one request routine with the shared
// conventions (base URL, bearer token, JSON bodies, the error shape, a time-out), the account client
// and the session-bound request used by the collaboration features.
import type { KeyWrap } from './vault-crypto';
import { readVaultBlob } from './crypto-thread';
import { vaultUploadBody } from './vault-wire';

/** A failed service call: a German message to show as it stands and the HTTP status (0: unreachable). */
export class ApiError extends Error {
  readonly status: number;
  readonly data: Readonly<Record<string, unknown>> | undefined;
  constructor(message: string, status: number, data?: Readonly<Record<string, unknown>>) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.data = data;
  }
}

export const isApiError = (e: unknown): e is ApiError => e instanceof ApiError;

export const UNREACHABLE = 'Server nicht erreichbar. Prüfen Sie Ihre Internetverbindung.';
export const UNREACHABLE_SHORT = 'Server nicht erreichbar.';
export const SIGN_IN_FIRST = 'Bitte anmelden.';
/** A 2xx answer that lacks what the caller needs is a failure, never a success with holes. */
export const BAD_ANSWER = 'Unerwartete Antwort des Servers.';

/**
 * Generous enough for a vault of 19 MB on a slow line; a request that takes longer counts as
 * unreachable, so an upload can never stay in flight forever.
 */
export const REQUEST_TIMEOUT_MS = 30_000;

export type Method = 'GET' | 'POST' | 'PUT' | 'DELETE';
export type Json = Readonly<Record<string, unknown>>;
export type Fetch = (url: string, init: RequestInit) => Promise<Response>;

export interface AccountInfo {
  readonly email: string;
  readonly createdAt?: string;
  readonly id?: string;
  readonly [field: string]: unknown;
}

/**
 * The vault as the service keeps it. `ciphertext` is its base64 text held as ASCII bytes: tens of
 * megabytes that never need to become a JavaScript text.
 */
export interface VaultRecord extends KeyWrap {
  readonly version: number;
  readonly updatedAt: string;
  readonly ciphertext: Uint8Array;
  readonly iv: string;
}

export interface VaultUpload extends KeyWrap {
  readonly baseVersion: number;
  readonly ciphertext: Uint8Array<ArrayBuffer>;
  readonly iv: string;
}

export interface ApiClient {
  register(email: string, authKey: string): Promise<string>;
  login(email: string, authKey: string): Promise<string>;
  verify(challengeId: string, code: string): Promise<{ token: string; user: AccountInfo }>;
  resend(challengeId: string): Promise<void>;
  logout(token: string): Promise<void>;
  /** The version of the account's vault; 0 when there is none. */
  me(token: string): Promise<number>;
  deleteAccount(token: string, authKey: string): Promise<void>;
  /** The vault, or null when the service holds none (404). */
  getVault(token: string): Promise<VaultRecord | null>;
  /** The new vault version; 409 when `baseVersion` is not the stored version. */
  putVault(token: string, upload: VaultUpload): Promise<number>;
  deleteVault(token: string): Promise<void>;
}

export interface RequestOptions {
  readonly fetch?: Fetch;
  readonly timeoutMs?: number;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Base URL without trailing slashes, then the path. */
export const joinUrl = (base: string, path: string) => base.replace(/\/+$/, '') + path;

/** JSON text as an object; anything else counts as an empty one. */
function parseBody(text: string): Json {
  try {
    const value: unknown = JSON.parse(text);
    return isObject(value) ? value : {};
  } catch {
    return {};
  }
}

interface Sent {
  readonly status: number;
  readonly body: Json;
}

/** Reads a successful answer's body into an object; what is not one counts as an empty one. */
type BodyReader = (response: Response) => Promise<Json>;
const readJson: BodyReader = async (response) => parseBody(await response.text());

/**
 * One request; a network failure or the time-out throws `ApiError(unreachable, 0)`. A successful
 * answer's body is read by `read` (JSON by default); a Blob is sent as it is, as a JSON body.
 */
async function send(
  url: string,
  method: Method,
  body: object | Blob | undefined,
  token: string | undefined,
  unreachable: string,
  options: RequestOptions,
  read: BodyReader = readJson,
): Promise<Sent> {
  const doFetch: Fetch = options.fetch ?? ((u, init) => fetch(u, init));
  const headers: Record<string, string> = {};
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token !== undefined) headers.Authorization = `Bearer ${token}`;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), options.timeoutMs ?? REQUEST_TIMEOUT_MS);
  try {
    const init: RequestInit = { method, headers, signal: controller.signal };
    if (body !== undefined) init.body = body instanceof Blob ? body : JSON.stringify(body);
    const response = await doFetch(url, init);
    const ok = response.status >= 200 && response.status <= 299;
    return { status: response.status, body: await (ok ? read : readJson)(response) };
  } catch {
    throw new ApiError(unreachable, 0);
  } finally {
    clearTimeout(timer);
  }
}

const errorOf = (status: number, body: Json) =>
  typeof body.error === 'string' && body.error !== '' ? body.error : `Fehler ${status}`;

/**
 * A vault answer, read on the crypto worker: taking tens of megabytes into the page at once would
 * stall the interface, a Blob is only a handle.
 */
const readVaultAnswer: BodyReader = async (response) => {
  try {
    return await readVaultBlob(await response.blob());
  } catch {
    return {};
  }
};

const text = (v: unknown): v is string => typeof v === 'string';
const nonEmpty = (v: unknown): v is string => typeof v === 'string' && v !== '';
const integer = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0;

function vaultRecord(b: Json): VaultRecord | null {
  const { version, updatedAt, ciphertext, iv, wrappedKey, wrapIv, kdfSalt, kdfIterations } = b;
  if (!integer(version) || version < 1 || !text(updatedAt) || !(ciphertext instanceof Uint8Array) || !nonEmpty(iv)) return null;
  if (!nonEmpty(wrappedKey) || !nonEmpty(wrapIv) || !nonEmpty(kdfSalt) || typeof kdfIterations !== 'number') return null;
  return { version, updatedAt, ciphertext, iv, wrappedKey, wrapIv, kdfSalt, kdfIterations };
}

export function createApiClient(baseUrl: string, options: RequestOptions = {}): ApiClient {
  const request = (method: Method, path: string, body?: object | Blob, token?: string, read?: BodyReader): Promise<Sent> =>
    send(joinUrl(baseUrl, path), method, body, token, UNREACHABLE, options, read);
  async function call(method: Method, path: string, body?: object | Blob, token?: string): Promise<Sent> {
    const sent = await request(method, path, body, token);
    if (sent.status < 200 || sent.status > 299) throw new ApiError(errorOf(sent.status, sent.body), sent.status, sent.body);
    return sent;
  }
  /** A field the caller cannot do without; its absence makes the success a failure. */
  function need<T>(sent: Sent, value: T | null | undefined | false): T {
    if (value === null || value === undefined || value === false) throw new ApiError(BAD_ANSWER, sent.status, sent.body);
    return value;
  }
  async function challenge(path: string, email: string, authKey: string): Promise<string> {
    const sent = await call('POST', path, { email, authKey });
    const id = sent.body.challengeId;
    return need(sent, nonEmpty(id) && id);
  }

  return {
    register: (email, authKey) => challenge('/auth/register', email, authKey),
    login: (email, authKey) => challenge('/auth/login', email, authKey),
    async verify(challengeId, code) {
      const sent = await call('POST', '/auth/verify', { challengeId, code });
      const { token, user } = sent.body;
      need(sent, nonEmpty(token) && isObject(user) && nonEmpty(user.email));
      return { token: token as string, user: user as AccountInfo };
    },
    async resend(challengeId) {
      await call('POST', '/auth/resend', { challengeId });
    },
    async logout(token) {
      await call('POST', '/auth/logout', undefined, token);
    },
    async me(token) {
      const sent = await call('GET', '/me', undefined, token);
      const vault = sent.body.vault;
      if (vault === undefined || vault === null) return 0;
      return need(sent, isObject(vault) && integer(vault.version) && { version: vault.version }).version;
    },
    async deleteAccount(token, authKey) {
      await call('POST', '/me/delete', { authKey }, token);
    },
    async getVault(token) {
      const sent = await request('GET', '/vault', undefined, token, readVaultAnswer);
      if (sent.status === 404) return null;
      if (sent.status < 200 || sent.status > 299) throw new ApiError(errorOf(sent.status, sent.body), sent.status, sent.body);
      return need(sent, vaultRecord(sent.body));
    },
    async putVault(token, upload) {
      const { ciphertext, ...fields } = upload;
      const sent = await call('PUT', '/vault', vaultUploadBody(fields, ciphertext), token);
      const version = sent.body.version;
      return need(sent, integer(version) && version >= 1 && { version }).version;
    },
    async deleteVault(token) {
      await call('DELETE', '/vault', undefined, token);
    },
  };
}

export interface SessionDeps extends RequestOptions {
  /** The stored session token, or null. */
  readonly token: () => Promise<string | null>;
  /** The base URL at the time of the call. */
  readonly baseUrl: () => string;
}

export type SessionRequest = (method: Method, path: string, body?: object) => Promise<Json>;

/**
 * A request with the stored session token. Without a token it fails with 401 and sends nothing; its
 * errors carry no body.
 */
export function createSessionRequest(deps: SessionDeps): SessionRequest {
  return async (method, path, body) => {
    const token = await deps.token();
    if (!token) throw new ApiError(SIGN_IN_FIRST, 401);
    const sent = await send(joinUrl(deps.baseUrl(), path), method, body, token, UNREACHABLE_SHORT, deps);
    if (sent.status < 200 || sent.status > 299) throw new ApiError(errorOf(sent.status, sent.body), sent.status);
    return sent.body;
  };
}

/** Percent-encodes an e-mail address for a query (a "+" must not arrive as a blank). */
export const lookupPath = (email: string) => `/chat/lookup?email=${encodeURIComponent(email)}`;
