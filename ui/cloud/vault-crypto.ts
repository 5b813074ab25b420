// The password-derived keys and the vault encryption. The password never leaves the device: the
// service sees only the login key (a fixed, e-mail-salted derivation) and ciphertext. The data key
// that encrypts the document is random, wrapped under a second derivation with its own random salt,
// so the login key cannot unwrap it.
import type { PreparedDocument } from '../core/prepared-document';
import type { VaultWrap } from '../core/types';
import { aesKey, open, seal } from './aes';
import { fromBase64, randomBytes, toBase64, toHex, utf8 } from './codec';
import type { SealedVault } from './crypto-jobs';
import { deriveKeyBits, runCryptoJob } from './crypto-thread';
import { validIterations } from './pbkdf2';
import { parseVaultPlaintext, VAULT_ERROR } from './vault-plaintext';

export { toBase64, fromBase64, toHex, randomBytes } from './codec';
export { deriveKeyBits } from './crypto-thread';
export type { SealedVault } from './crypto-jobs';
export { parseVaultPlaintext, VAULT_ERROR } from './vault-plaintext';

export type KeyWrap = VaultWrap;

export interface VaultCiphertext {
  readonly ciphertext: string;
  readonly iv: string;
}

export const DEFAULT_ITERATIONS = 600_000;
export const LOGIN_SALT_PREFIX = 'qx-login-kdf2:';

export const UNWRAP_ERROR = 'Die Cloud-Daten lassen sich mit diesem Passwort nicht entschlüsseln.';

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

/** Encrypts the compact JSON text of the payload under the data key; a fresh IV every call. */
export async function encryptVault(dataKey: string, payload: unknown): Promise<VaultCiphertext> {
  const sealed = await sealVaultText(dataKey, [JSON.stringify(payload)]);
  return { ciphertext: new TextDecoder().decode(sealed.ciphertext), iv: sealed.iv };
}

/**
 * The same for a payload already serialised as compact JSON, given in pieces. The text is encoded
 * here (handing megabytes of text to a worker costs more than encoding them); encryption and base64
 * run on the crypto worker, and the ciphertext's base64 stays in bytes for the request body.
 */
export async function sealVaultText(dataKey: string, json: readonly string[]): Promise<SealedVault> {
  const plain = utf8(json);
  return runCryptoJob({ op: 'seal', dataKey, plain }, [plain.buffer]);
}

/** The payload back; any failure of key, tag, UTF-8 or JSON gives the one vault message. */
export async function decryptVault(dataKey: string, ciphertext: string, iv: string): Promise<unknown> {
  return parseVaultPlaintext(await decryptVaultBytes(dataKey, utf8(ciphertext), iv));
}

/**
 * `decryptVault`'s first half for a ciphertext whose base64 is held as ASCII bytes, all on the
 * crypto worker: the plaintext's UTF-8 bytes. The
 * ciphertext's buffer moves to the worker and is used up (copying tens of megabytes would stall the
 * interface); a caller that may need it again passes a copy. Fails with the vault message.
 */
export async function decryptVaultBytes(dataKey: string, ciphertext: Uint8Array, iv: string): Promise<Uint8Array> {
  try {
    return await runCryptoJob({ op: 'open', dataKey, ciphertext, iv }, ciphertext.buffer instanceof ArrayBuffer ? [ciphertext.buffer] : []);
  } catch {
    throw new Error(VAULT_ERROR);
  }
}

/**
 * The vault's document, decrypted, parsed, normalised and serialised in slices on the crypto worker,
 * ready to be put together on the interface thread (`assembleDocument`). The ciphertext is used up
 * as in `decryptVaultBytes`. A wrong key or a plaintext that is no JSON fails with the vault message,
 * a damaged document with the message of its normalisation.
 */
export function openVaultDocument(dataKey: string, ciphertext: Uint8Array, iv: string): Promise<PreparedDocument> {
  return runCryptoJob({ op: 'openDocument', dataKey, ciphertext, iv }, ciphertext.buffer instanceof ArrayBuffer ? [ciphertext.buffer] : []);
}
