// The password-derived keys and the vault encryption. The password never leaves the device: the
// service sees only the login key (a fixed, e-mail-salted derivation) and ciphertext. The data key
// that encrypts the document is random, wrapped under a second derivation with its own random salt,
// so the login key cannot unwrap it.
import type { VaultWrap } from '../core/types';
import { buffer, fromBase64, randomBytes, toBase64, toHex, utf8 } from './codec';
import { deriveKeyBits } from './kdf';
import { validIterations } from './pbkdf2';

export { toBase64, fromBase64, toHex, randomBytes } from './codec';
export { deriveKeyBits } from './kdf';

export type KeyWrap = VaultWrap;

export interface VaultCiphertext {
  readonly ciphertext: string;
  readonly iv: string;
}

/** A vault ciphertext as raw bytes (tag appended), the form the sync moves: a document of many megabytes. */
export interface SealedBytes {
  readonly ciphertext: Uint8Array;
  readonly iv: string;
}

export const DEFAULT_ITERATIONS = 600_000;
export const LOGIN_SALT_PREFIX = 'qx-login-kdf2:';

export const UNWRAP_ERROR = 'Die Cloud-Daten lassen sich mit diesem Passwort nicht entschlüsseln.';
export const VAULT_ERROR = 'Cloud-Daten konnten nicht entschlüsselt werden.';

const GCM = 'AES-GCM';

async function aesKey(raw: Uint8Array, usages: KeyUsage[]): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', buffer(raw), GCM, false, usages);
}

async function seal(key: CryptoKey, plain: Uint8Array): Promise<SealedBytes> {
  const iv = randomBytes(12);
  const ct = new Uint8Array(await crypto.subtle.encrypt({ name: GCM, iv: buffer(iv) }, key, buffer(plain)));
  return { ciphertext: ct, iv: toBase64(iv) };
}

/** Decrypts and checks the tag; throws on any failure. */
async function open(key: CryptoKey, ciphertext: Uint8Array, iv: string): Promise<Uint8Array> {
  const ivBytes = fromBase64(iv);
  if (ivBytes.length !== 12) throw new Error('IV');
  return new Uint8Array(await crypto.subtle.decrypt({ name: GCM, iv: buffer(ivBytes) }, key, buffer(ciphertext)));
}

/** The e-mail part of the login salt: without surrounding blanks, lower-cased independent of locale. */
export const loginEmail = (email: string) => email.trim().toLowerCase();

/** The 64-digit hex login key that proves the password to the service (`authKey`). */
export async function deriveLoginKey(email: string, password: string): Promise<string> {
  return toHex(await deriveKeyBits(password, utf8(LOGIN_SALT_PREFIX + loginEmail(email)), DEFAULT_ITERATIONS));
}

/** An AES-256-GCM key from the password, for encryption and decryption, not exportable. */
export async function deriveWrappingKey(password: string, salt: Uint8Array, iterations: number): Promise<CryptoKey> {
  return aesKey(await deriveKeyBits(password, salt, iterations), ['encrypt', 'decrypt']);
}

/** A fresh random data key (base64) and its wrap under the password. */
export async function createDataKey(password: string): Promise<{ dataKey: string; wrap: KeyWrap }> {
  const raw = randomBytes(32);
  const salt = randomBytes(16);
  const wrapping = await deriveWrappingKey(password, salt, DEFAULT_ITERATIONS);
  const sealed = await seal(wrapping, raw);
  return {
    dataKey: toBase64(raw),
    wrap: { wrappedKey: toBase64(sealed.ciphertext), wrapIv: sealed.iv, kdfSalt: toBase64(salt), kdfIterations: DEFAULT_ITERATIONS },
  };
}

/**
 * The data key (base64) from a wrap, derived with the wrap's own salt and iteration count. A wrong
 * password, a damaged record or an iteration count that no device would have written all fail with
 * the same message; an absurd count is refused before it can freeze the derivation.
 */
export async function unwrapDataKey(password: string, wrap: KeyWrap): Promise<string> {
  try {
    if (!validIterations(wrap.kdfIterations)) throw new Error('Iterationen');
    const salt = fromBase64(wrap.kdfSalt);
    const wrapping = await deriveWrappingKey(password, salt, wrap.kdfIterations);
    const raw = await open(wrapping, fromBase64(wrap.wrappedKey), wrap.wrapIv);
    if (raw.length !== 32) throw new Error('Länge');
    return toBase64(raw);
  } catch {
    throw new Error(UNWRAP_ERROR);
  }
}

async function dataKeyOf(dataKey: string): Promise<CryptoKey> {
  const raw = fromBase64(dataKey);
  if (raw.length !== 32) throw new Error('Ungültiger Datenschlüssel');
  return aesKey(raw, ['encrypt', 'decrypt']);
}

/** Encrypts the compact JSON text of the payload under the data key; a fresh IV every call. */
export async function encryptVault(dataKey: string, payload: unknown): Promise<VaultCiphertext> {
  const sealed = await sealVaultText(dataKey, JSON.stringify(payload));
  return { ciphertext: toBase64(sealed.ciphertext), iv: sealed.iv };
}

/** The same for a payload already serialised as compact JSON (whole or in pieces), the ciphertext left as bytes. */
export async function sealVaultText(dataKey: string, json: string | readonly string[]): Promise<SealedBytes> {
  return seal(await dataKeyOf(dataKey), utf8(json));
}

/** The payload back; any failure of key, tag, UTF-8 or JSON gives the one vault message. */
export async function decryptVault(dataKey: string, ciphertext: string, iv: string): Promise<unknown> {
  let bytes: Uint8Array;
  try {
    bytes = fromBase64(ciphertext);
  } catch {
    throw new Error(VAULT_ERROR);
  }
  return openVault(dataKey, bytes, iv);
}

/** `decryptVault` for a ciphertext held as bytes. */
export async function openVault(dataKey: string, ciphertext: Uint8Array, iv: string): Promise<unknown> {
  try {
    const plain = await open(await dataKeyOf(dataKey), ciphertext, iv);
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(plain)) as unknown;
  } catch {
    throw new Error(VAULT_ERROR);
  }
}
