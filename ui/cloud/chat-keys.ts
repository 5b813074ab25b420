// The account's chat key pair on this device. The pair is the same on every device: the service keeps
// the private key wrapped under the password, so a sign-in recovers it, and the first sign-in of an
// account creates and registers it.
import type { SecretStore } from '../core/bridge';
import { isApiError, type SessionRequest } from './api';
import { buffer, fromBase64, randomBytes, toBase64 } from './codec';
import { DEFAULT_ITERATIONS, deriveWrappingKey } from './vault-crypto';

export const CHAT_KEY = 'chat-key';

/** The secret `chat-key`: the PKCS#8 private key and the public key exactly as registered. */
export interface StoredChatKey {
  readonly priv: string;
  readonly pub: string;
}

const cacheClearers = new Set<() => void>();

/** The chat modules register how to forget their cached identity and keys at sign-out. */
export function onClearChatCaches(clear: () => void): () => void {
  cacheClearers.add(clear);
  return () => cacheClearers.delete(clear);
}

export function clearChatCaches(): void {
  for (const clear of cacheClearers) clear();
}

interface ChatKeyRecord {
  readonly publicKey: string;
  readonly wrappedPrivate: string;
  readonly wrapIv: string;
  readonly kdfSalt: string;
  readonly kdfIterations: number;
}

function keyRecord(body: Readonly<Record<string, unknown>>): ChatKeyRecord {
  const { publicKey, wrappedPrivate, wrapIv, kdfSalt, kdfIterations } = body;
  if (typeof publicKey !== 'string' || typeof wrappedPrivate !== 'string' || typeof wrapIv !== 'string' || typeof kdfSalt !== 'string' || typeof kdfIterations !== 'number') {
    throw new Error('Unvollständige Chat-Schlüssel');
  }
  return { publicKey, wrappedPrivate, wrapIv, kdfSalt, kdfIterations };
}

/**
 * Makes the chat key pair available on this device: unwraps the registered one with the password,
 * or creates, registers and stores a new one when the account has none.
 */
export async function setupChatKeys(password: string, request: SessionRequest, secrets: SecretStore): Promise<void> {
  let record: ChatKeyRecord | null = null;
  try {
    record = keyRecord(await request('GET', '/chat/keys/me'));
  } catch (e) {
    if (!isApiError(e) || e.status !== 404) throw e;
  }
  let stored: StoredChatKey;
  if (record) {
    const wrapping = await deriveWrappingKey(password, fromBase64(record.kdfSalt), record.kdfIterations);
    const pkcs8 = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: buffer(fromBase64(record.wrapIv)) }, wrapping, buffer(fromBase64(record.wrappedPrivate)));
    stored = { priv: toBase64(new Uint8Array(pkcs8)), pub: record.publicKey };
  } else {
    const pair = await crypto.subtle.generateKey({ name: 'ECDH', namedCurve: 'P-256' }, true, ['deriveBits']);
    const pkcs8 = new Uint8Array(await crypto.subtle.exportKey('pkcs8', pair.privateKey));
    const spki = new Uint8Array(await crypto.subtle.exportKey('spki', pair.publicKey));
    const salt = randomBytes(16);
    const iv = randomBytes(12);
    const wrapping = await deriveWrappingKey(password, salt, DEFAULT_ITERATIONS);
    const wrapped = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv: buffer(iv) }, wrapping, buffer(pkcs8)));
    stored = { priv: toBase64(pkcs8), pub: toBase64(spki) };
    await request('PUT', '/chat/keys', {
      publicKey: stored.pub,
      wrappedPrivate: toBase64(wrapped),
      wrapIv: toBase64(iv),
      kdfSalt: toBase64(salt),
      kdfIterations: DEFAULT_ITERATIONS,
    });
  }
  await secrets.set(CHAT_KEY, JSON.stringify(stored));
  clearChatCaches();
}
