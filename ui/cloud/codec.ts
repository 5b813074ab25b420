// Byte codecs shared by the vault and the collaboration keys: standard base64 with padding, lower-case
// hex, UTF-8 and the secure random source.

/**
 * Bytes per slice handed to `String.fromCharCode`: a multiple of 3, so every slice but the last
 * encodes to base64 without padding and the slices' encodings simply join, and small enough that the
 * argument list never overflows the call stack, even for a document of many megabytes.
 */
const SLICE = 3 * 8192;

/** The platform's own codec where it has one (recent WebKit and Chromium): far faster on megabytes. */
interface NativeBase64 {
  toBase64?: (this: Uint8Array) => string;
}
interface NativeFromBase64 {
  fromBase64?: (text: string, options: { lastChunkHandling: 'strict' }) => Uint8Array;
}
const nativeTo = (Uint8Array.prototype as NativeBase64).toBase64;
const nativeFrom = (Uint8Array as unknown as NativeFromBase64).fromBase64;

export function toBase64(bytes: Uint8Array): string {
  if (nativeTo) return nativeTo.call(bytes);
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += SLICE) {
    const slice = bytes.subarray(i, Math.min(i + SLICE, bytes.length));
    parts.push(btoa(String.fromCharCode.apply(null, slice as unknown as number[])));
  }
  return parts.join('');
}

// A plain character class: a repeated group would recurse once per quantum and overflow on large texts.
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

/** Decodes standard base64 with padding; anything else (other alphabets, blanks, bad length) throws. */
export function fromBase64(text: string): Uint8Array {
  if (typeof text !== 'string' || text.length % 4 !== 0) throw new Error('Ungültiges Base64');
  if (nativeFrom) return nativeFrom(text, { lastChunkHandling: 'strict' });
  if (!BASE64.test(text)) throw new Error('Ungültiges Base64');
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

export function toHex(bytes: Uint8Array): string {
  let out = '';
  for (const b of bytes) out += b.toString(16).padStart(2, '0');
  return out;
}

export function randomBytes(count: number): Uint8Array {
  const out = new Uint8Array(count);
  // The platform hands out at most 65536 random bytes per call.
  for (let i = 0; i < count; i += 65536) crypto.getRandomValues(out.subarray(i, Math.min(i + 65536, count)));
  return out;
}

export const utf8 = (text: string): Uint8Array => new TextEncoder().encode(text);

/** A view the platform's crypto accepts as a buffer source whatever buffer type backs it. */
export const buffer = (bytes: Uint8Array): ArrayBuffer =>
  bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength && bytes.buffer instanceof ArrayBuffer
    ? bytes.buffer
    : (bytes.slice().buffer as ArrayBuffer);
