import { randomBytes } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { decodeBase64Ascii, utf8 } from './codec';
import { readVaultBody, vaultUploadBody } from './vault-wire';

const ascii = (text: string) => new TextEncoder().encode(text);
const read = (json: string) => readVaultBody(ascii(json));

describe('vault body on the wire', () => {
  it('writes what JSON.stringify would write and reads it back', async () => {
    for (const n of [0, 1, 2, 3, 4, 5, 100_001]) {
      const base64 = randomBytes(n).toString('base64');
      const ciphertext = ascii(base64);
      const fields = { baseVersion: 3, iv: 'AAAAAAAAAAAAAAAA', note: 'Zürich "quoted" \\ \u2028' };
      const body = await vaultUploadBody(fields, ciphertext).text();
      expect(body).toBe(JSON.stringify({ ...fields, ciphertext: base64 }));
      // An empty ciphertext counts as none when read back.
      expect(readVaultBody(ascii(body))).toEqual(n ? { ...fields, ciphertext } : fields);
    }
  });

  it.each([
    ['blanks around the member', '{ "version" : 2 ,\n "ciphertext" :\t"AAECAw==" , "iv":"x" }', { version: 2, iv: 'x', ciphertext: 'AAECAw==' }],
    ['an escaped slash in the base64', '{"ciphertext":"\\/\\/8=","iv":"x"}', { iv: 'x', ciphertext: '//8=' }],
    ['a nested member of the same name', '{"meta":{"ciphertext":"AAAA"},"ciphertext":"AQ=="}', { meta: { ciphertext: 'AAAA' }, ciphertext: 'AQ==' }],
    ['a text that reads "ciphertext"', '{"note":"ciphertext","ciphertext":"Ag=="}', { note: 'ciphertext', ciphertext: 'Ag==' }],
    ['the member twice (the last wins)', '{"ciphertext":"AQ==","ciphertext":"Aw=="}', { ciphertext: 'Aw==' }],
    ['quotes and backslashes in other members', '{"a":"\\\\","b":"\\"ciphertext\\":","ciphertext":"BA=="}', { a: '\\', b: '"ciphertext":', ciphertext: 'BA==' }],
    ['no ciphertext', '{"version":1}', { version: 1 }],
    ['an empty ciphertext', '{"ciphertext":""}', {}],
    ['a ciphertext that is a number', '{"ciphertext":5}', {}],
  ])('reads a body with %s', (_case, json, expected) => {
    const want: Record<string, unknown> = { ...expected };
    if (typeof want.ciphertext === 'string') want.ciphertext = ascii(want.ciphertext);
    expect(read(json)).toEqual(want);
  });

  it.each([['an array', '[1]'], ['text', '"x"'], ['broken JSON around the ciphertext', '{"ciphertext":"AQ==",}'], ['an unclosed text', '{"ciphertext":"AQ==']])(
    'refuses %s',
    (_case, json) => {
      expect(() => read(json)).toThrow();
    },
  );
});

describe('base64 from ASCII bytes', () => {
  it('agrees with Node for every padding', () => {
    for (const n of [0, 1, 2, 3, 4, 5, 6, 65_537]) {
      const bytes = randomBytes(n);
      expect(Buffer.from(decodeBase64Ascii(ascii(bytes.toString('base64')))).equals(bytes)).toBe(true);
    }
  });

  it.each(['abc', 'ab=c', 'a b=', '-_-_', 'YQ', 'YR==', 'YWJ=', '====', 'A==='])('refuses %j', (text) => {
    expect(() => decodeBase64Ascii(ascii(text))).toThrow();
  });
});

describe('UTF-8 of a text in pieces', () => {
  it.each([
    ['plain ASCII', ['{"a":', '"b"', '}']],
    ['umlauts beyond the first guess of the size', ['ä'.repeat(50), 'ö'.repeat(3000)]],
    ['characters of three and four bytes', ['€'.repeat(2000), '😀'.repeat(1500), 'x']],
    ['a surrogate pair at the end of a piece', ['a😀', '😀b']],
    ['empty pieces', ['', 'Zürich', '']],
    ['a lone surrogate (replaced, as the platform encoder does)', ['a\ud800b']],
  ])('gives the platform encoder\'s bytes for %s', (_case, pieces) => {
    expect(Buffer.from(utf8(pieces)).equals(Buffer.from(new TextEncoder().encode(pieces.join(''))))).toBe(true);
  });
});
