// AES-256-GCM on the platform's crypto: a fresh 12-byte IV per encryption, the 16-byte tag appended
// to the ciphertext. The vault uses no additional authenticated data; collaboration texts bind a label.
import { buffer, fromBase64, randomBytes, toBase64 } from './codec';

const GCM = 'AES-GCM';

export async function aesKey(raw: Uint8Array, usages: KeyUsage[]): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', buffer(raw), GCM, false, usages);
}

/** The algorithm parameters, with the label as additional authenticated data when there is one. */
const gcm = (iv: Uint8Array, aad?: Uint8Array): AesGcmParams =>
  aad ? { name: GCM, iv: buffer(iv), additionalData: buffer(aad) } : { name: GCM, iv: buffer(iv) };

/** Encrypts under a fresh IV; answers the ciphertext with its tag and the IV in base64. */
export async function seal(key: CryptoKey, plain: Uint8Array, aad?: Uint8Array): Promise<{ ciphertext: Uint8Array<ArrayBuffer>; iv: string }> {
  const iv = randomBytes(12);
  const ct = new Uint8Array(await crypto.subtle.encrypt(gcm(iv, aad), key, buffer(plain)));
  return { ciphertext: ct, iv: toBase64(iv) };
}

/** Decrypts and checks the tag; throws on any failure. */
export async function open(key: CryptoKey, ciphertext: Uint8Array, iv: string, aad?: Uint8Array): Promise<Uint8Array> {
  const ivBytes = fromBase64(iv);
  if (ivBytes.length !== 12) throw new Error('IV');
  return new Uint8Array(await crypto.subtle.decrypt(gcm(ivBytes, aad), key, buffer(ciphertext)));
}

/** The data key (base64 of 32 bytes) as an AES key. */
export async function dataKeyOf(dataKey: string): Promise<CryptoKey> {
  const raw = fromBase64(dataKey);
  if (raw.length !== 32) throw new Error('Ungültiger Datenschlüssel');
  return aesKey(raw, ['encrypt', 'decrypt']);
}
