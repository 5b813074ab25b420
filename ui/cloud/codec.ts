// Byte codecs shared by the vault and the collaboration keys: standard base64 with padding, lower-case
// hex, UTF-8 and the secure random source.

interface NativeFromBase64 {
  fromBase64?: (text: string, options: { lastChunkHandling: 'strict' }) => Uint8Array;
}
const nativeFrom = (Uint8Array as unknown as NativeFromBase64).fromBase64;

export { toBase64 } from '../core/base64';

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

/**
 * The UTF-8 bytes of a text given in pieces (one piece for a plain text). `encodeInto` one buffer
 * sized for mostly one-byte text is several times faster than `encode` on a document of many
 * megabytes, and the pieces are never joined into one text; the buffer grows only when the text does
 * not fit.
 */
export function utf8(text: string | readonly string[]): Uint8Array<ArrayBuffer> {
  const pieces = typeof text === 'string' ? [text] : text;
  const encoder = new TextEncoder();
  let length = 0;
  for (const piece of pieces) length += piece.length;
  let out = new Uint8Array(length + (length >> 3) + 16);
  let written = 0;
  let left = length;
  for (const piece of pieces) {
    let read = 0;
    while (read < piece.length) {
      const done = encoder.encodeInto(read === 0 ? piece : piece.slice(read), out.subarray(written));
      read += done.read;
      written += done.written;
      left -= done.read;
      if (read < piece.length) {
        // At most three bytes for each UTF-16 unit still to come.
        const bigger = new Uint8Array(written + left * 3);
        bigger.set(out.subarray(0, written));
        out = bigger;
      }
    }
  }
  return out.subarray(0, written);
}

/** A view the platform's crypto accepts as a buffer source, copied only when shared memory backs it. */
export const buffer = (bytes: Uint8Array): Uint8Array<ArrayBuffer> =>
  bytes.buffer instanceof ArrayBuffer ? (bytes as Uint8Array<ArrayBuffer>) : new Uint8Array(bytes);

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const ENCODE = Uint8Array.from(ALPHABET, (c) => c.charCodeAt(0));
const DECODE = new Int16Array(256).fill(-1);
for (let i = 0; i < 64; i++) DECODE[ENCODE[i]] = i;
const PAD = 0x3d;

/** Characters of the base64 form of `count` bytes. */
export const base64Length = (count: number) => Math.ceil(count / 3) * 4;

/**
 * Writes the base64 form of `bytes` as ASCII into `out` from `offset` on. Large bodies are built as
 * bytes, since a text of many megabytes is slow to turn into a request body.
 */
export function encodeBase64Into(bytes: Uint8Array, out: Uint8Array, offset: number): void {
  const n = bytes.length;
  const whole = n - (n % 3);
  let o = offset;
  for (let i = 0; i < whole; i += 3) {
    const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o++] = ENCODE[v >> 18];
    out[o++] = ENCODE[(v >> 12) & 63];
    out[o++] = ENCODE[(v >> 6) & 63];
    out[o++] = ENCODE[v & 63];
  }
  if (n - whole === 1) {
    const v = bytes[whole] << 16;
    out.set([ENCODE[v >> 18], ENCODE[(v >> 12) & 63], PAD, PAD], o);
  } else if (n - whole === 2) {
    const v = (bytes[whole] << 16) | (bytes[whole + 1] << 8);
    out.set([ENCODE[v >> 18], ENCODE[(v >> 12) & 63], ENCODE[(v >> 6) & 63], PAD], o);
  }
}

/**
 * Decodes standard base64 with padding held as ASCII bytes (a slice of a response body); anything
 * else (other alphabets, blanks, bad length or padding) throws.
 */
export function decodeBase64Ascii(ascii: Uint8Array): Uint8Array<ArrayBuffer> {
  const n = ascii.length;
  if (n % 4 !== 0) throw new Error('Ungültiges Base64');
  if (n === 0) return new Uint8Array(0);
  const pad = ascii[n - 1] === PAD ? (ascii[n - 2] === PAD ? 2 : 1) : 0;
  const out = new Uint8Array((n / 4) * 3 - pad);
  const full = pad ? n - 4 : n;
  let o = 0;
  for (let i = 0; i < full; i += 4) {
    const a = DECODE[ascii[i]];
    const b = DECODE[ascii[i + 1]];
    const c = DECODE[ascii[i + 2]];
    const d = DECODE[ascii[i + 3]];
    if ((a | b | c | d) < 0) throw new Error('Ungültiges Base64');
    const v = (a << 18) | (b << 12) | (c << 6) | d;
    out[o++] = v >> 16;
    out[o++] = (v >> 8) & 255;
    out[o++] = v & 255;
  }
  if (pad) {
    const a = DECODE[ascii[full]];
    const b = DECODE[ascii[full + 1]];
    const c = pad === 1 ? DECODE[ascii[full + 2]] : 0;
    // The bits the padding leaves over must be zero, as in the strict platform decoder.
    if ((a | b | c) < 0 || (pad === 2 ? b & 15 : c & 3) !== 0) throw new Error('Ungültiges Base64');
    const v = (a << 18) | (b << 12) | (c << 6);
    out[o++] = v >> 16;
    if (pad === 1) out[o] = (v >> 8) & 255;
  }
  return out;
}
