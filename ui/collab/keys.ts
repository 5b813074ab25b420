// The cryptography of collaboration: every shared space (conversation, organisation, mandate) has
// random keys in numbered versions, each wrapped for each member under a pair key that wrapper and
// recipient both compute by Diffie-Hellman; texts are sealed under a shared key with a label that
// binds them to their place. Pure functions over keys: no service, no storage, no caches.
import { aesKey, open, seal } from '../cloud/aes';
import { buffer, fromBase64, randomBytes, toBase64, utf8 } from '../cloud/codec';

const CURVE: EcKeyImportParams = { name: 'ECDH', namedCurve: 'P-256' };
/** Both sides of a pair key use these fixed texts, so every device of every member derives the same key. */
export const PAIR_SALT = 'mq-dialog-x7';
export const PAIR_INFO = 'wrap-v1';
export const SHARED_KEY_BYTES = 32;

export const KEY_MISSING = 'Schlüssel fehlt';

/** Labels bind a sealed text to what it is: a message opened under another conversation's label fails. */
export const NAME_LABEL = 'name';
export const NOTE_LABEL = 'note';
export const messageLabel = (conversationId: string, version: number) => `${conversationId}:${version}`;
export const mandateLabel = (version: number, part: 'name' | 'data') => `mandate:${version}:${part}`;

/** A shared key: the raw bytes (to wrap it for a new member) and the key itself, usable only to seal and open. */
export interface SharedKey {
  readonly raw: Uint8Array;
  readonly key: CryptoKey;
}

export interface WrappedKey {
  readonly wrappedKey: string;
  readonly wrapIv: string;
}

export interface SealedText {
  readonly ct: string;
  readonly iv: string;
}

/** The private key from its base64 PKCS#8 form, for key agreement only and never exportable again. */
export function importPrivateKey(pkcs8: string): Promise<CryptoKey> {
  return crypto.subtle.importKey('pkcs8', buffer(fromBase64(pkcs8)), CURVE, false, ['deriveBits']);
}

export function importPublicKey(spki: string): Promise<CryptoKey> {
  return crypto.subtle.importKey('spki', buffer(fromBase64(spki)), CURVE, true, []);
}

/**
 * The AES-256-GCM key two members share: the ECDH secret (the x-coordinate of the shared point)
 * through HKDF-SHA-256. Symmetric: A's private key with B's public key gives what B's with A's gives.
 */
export async function derivePairKey(privateKey: CryptoKey, peerPublicKey: string): Promise<CryptoKey> {
  const peer = await importPublicKey(peerPublicKey);
  const secret = await crypto.subtle.deriveBits({ name: 'ECDH', public: peer }, privateKey, 256);
  const ikm = await crypto.subtle.importKey('raw', secret, 'HKDF', false, ['deriveKey']);
  return crypto.subtle.deriveKey(
    { name: 'HKDF', hash: 'SHA-256', salt: utf8(PAIR_SALT), info: utf8(PAIR_INFO) },
    ikm,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

export async function sharedKeyOf(raw: Uint8Array): Promise<SharedKey> {
  if (raw.length !== SHARED_KEY_BYTES) throw new Error(KEY_MISSING);
  return { raw, key: await aesKey(raw, ['encrypt', 'decrypt']) };
}

export const newSharedKey = (): Promise<SharedKey> => sharedKeyOf(randomBytes(SHARED_KEY_BYTES));

/** A shared key's raw bytes wrapped under a pair key, with a fresh IV. */
export async function wrapRaw(pairKey: CryptoKey, raw: Uint8Array): Promise<WrappedKey> {
  const sealed = await seal(pairKey, raw);
  return { wrappedKey: toBase64(sealed.ciphertext), wrapIv: sealed.iv };
}

/** The raw bytes back; a wrong pair key, an altered entry or a wrong length all fail. */
export async function unwrapRaw(pairKey: CryptoKey, wrapped: WrappedKey): Promise<SharedKey> {
  return sharedKeyOf(await open(pairKey, fromBase64(wrapped.wrappedKey), wrapped.wrapIv));
}

export async function sealText(key: CryptoKey, text: string, label: string): Promise<SealedText> {
  const sealed = await seal(key, utf8(text), utf8(label));
  return { ct: toBase64(sealed.ciphertext), iv: sealed.iv };
}

/** The text back; fails on a wrong key or label, an altered text or bytes that are not UTF-8. */
export async function openText(key: CryptoKey, ct: string, iv: string, label: string): Promise<string> {
  const plain = await open(key, fromBase64(ct), iv, utf8(label));
  return new TextDecoder('utf-8', { fatal: true }).decode(plain);
}
