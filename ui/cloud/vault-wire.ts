// The vault's JSON on the wire, built and read as bytes. Its ciphertext is tens of megabytes of
// base64; as a JavaScript text it is slow to hand to a request and slow to take from a response, so
// it stays in bytes (ASCII) from the crypto worker to the request and from the response back.
import { utf8 } from './codec';

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const CLOSE = utf8('"}');

/**
 * The body of an upload: the other fields as compact JSON, then `ciphertext` (base64 as ASCII bytes)
 * — the same JSON a serialiser would write, as a Blob, the form the web view sends fastest.
 */
export function vaultUploadBody(fields: Readonly<Record<string, unknown>>, ciphertext: Uint8Array<ArrayBuffer>): Blob {
  const json = JSON.stringify({ ...fields, ciphertext: '' });
  const head = utf8(json.slice(0, -2)); // up to and including the opening quote of the empty text
  return new Blob([head, ciphertext, CLOSE], { type: 'application/json' });
}

const text = (bytes: Uint8Array) => new TextDecoder('utf-8', { fatal: true }).decode(bytes);

/** Index of the quote that closes the JSON text opening at `open`, or -1. */
function closingQuote(b: Uint8Array, open: number): number {
  for (let from = open + 1; ; ) {
    const q = b.indexOf(QUOTE, from);
    if (q < 0) return -1;
    let slashes = 0;
    while (b[q - 1 - slashes] === BACKSLASH) slashes++;
    if (slashes % 2 === 0) return q;
    from = q + 1;
  }
}

const blank = (c: number) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;

/**
 * Where the contents of the top-level member `"ciphertext"` lie, when it is a text without escapes
 * (base64 needs none); null otherwise, and the caller then reads the body the general way.
 */
function ciphertextRange(b: Uint8Array): [number, number] | null {
  const key = utf8('"ciphertext"');
  let found: [number, number] | null = null;
  let depth = 0;
  for (let i = 0; i < b.length; i++) {
    const c = b[i];
    if (c === 0x7b || c === 0x5b) depth++;
    else if (c === 0x7d || c === 0x5d) depth--;
    else if (c === QUOTE) {
      const end = closingQuote(b, i);
      if (end < 0) return null;
      const isKey = depth === 1 && end - i + 1 === key.length && key.every((k, j) => b[i + j] === k);
      i = end;
      if (!isKey) continue;
      let v = end + 1;
      while (blank(b[v])) v++;
      if (b[v] !== 0x3a) continue; // a text that happens to read "ciphertext", not a member name
      v++;
      while (blank(b[v])) v++;
      if (b[v] !== QUOTE) continue;
      const close = closingQuote(b, v);
      if (close < 0) return null;
      const contents = b.subarray(v + 1, close);
      // A later member of the same name wins, as in JSON.parse.
      found = contents.includes(BACKSLASH) ? null : [v + 1, close];
      i = close;
    }
  }
  return found;
}

/**
 * A vault answer: its members as parsed JSON with `ciphertext` (when a non-empty text) as the ASCII
 * bytes of its base64, decoded only when the vault is opened. Anything that is not one JSON object
 * throws.
 */
export function readVaultBody(bytes: Uint8Array): Record<string, unknown> {
  const range = ciphertextRange(bytes);
  let fields: unknown;
  let ascii: Uint8Array | null = null;
  if (range) {
    // The members around the ciphertext, parsed with its contents cut out: the whole body is still
    // checked to be JSON, and only a small text is made.
    fields = JSON.parse(text(bytes.subarray(0, range[0])) + text(bytes.subarray(range[1])));
    ascii = bytes.subarray(range[0], range[1]);
  } else {
    fields = JSON.parse(text(bytes));
  }
  if (typeof fields !== 'object' || fields === null || Array.isArray(fields)) throw new Error('Kein JSON-Objekt');
  const out = fields as Record<string, unknown>;
  if (ascii) {
    if (ascii.length > 0) out.ciphertext = ascii;
    else delete out.ciphertext;
  } else if (typeof out.ciphertext === 'string' && out.ciphertext !== '') {
    out.ciphertext = utf8(out.ciphertext);
  } else {
    delete out.ciphertext;
  }
  return out;
}
