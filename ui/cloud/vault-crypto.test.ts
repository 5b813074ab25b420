// Known answers from independent implementations: PBKDF2 from the `openssl kdf` command, AES-256-GCM
// and base64 from Node's own crypto and Buffer. The interface's code runs on the platform's WebCrypto.
import { execFileSync } from 'node:child_process';
import { createCipheriv, createDecipheriv, randomBytes as nodeRandom } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { normalizeDocument } from '../core/document';
import { assembleDocument } from '../core/prepared-document';
import { fromBase64, toBase64, toHex, utf8 } from './codec';
import {
  createDataKey,
  decryptVault,
  deriveKeyBits,
  deriveLoginKey,
  encryptVault,
  openVaultDocument,
  UNWRAP_ERROR,
  unwrapDataKey,
  VAULT_ERROR,
  type KeyWrap,
} from './vault-crypto';

/** PBKDF2-HMAC-SHA-256 with 32 output bytes, by OpenSSL, on the exact bytes given. */
function opensslPbkdf2(password: string, salt: Buffer, iterations: number): Buffer {
  const out = execFileSync('openssl', [
    'kdf',
    '-keylen', '32',
    '-kdfopt', 'digest:SHA256',
    '-kdfopt', `hexpass:${Buffer.from(password, 'utf8').toString('hex')}`,
    '-kdfopt', `hexsalt:${salt.toString('hex')}`,
    '-kdfopt', `iter:${iterations}`,
    'PBKDF2',
  ]).toString();
  return Buffer.from(out.trim().replace(/:/g, ''), 'hex');
}

function nodeSeal(key: Buffer, plain: Buffer, iv = nodeRandom(12)): { ciphertext: string; iv: string } {
  const c = createCipheriv('aes-256-gcm', key, iv);
  const body = Buffer.concat([c.update(plain), c.final(), c.getAuthTag()]);
  return { ciphertext: body.toString('base64'), iv: iv.toString('base64') };
}

function nodeOpen(key: Buffer, ciphertext: string, iv: string): Buffer {
  const all = Buffer.from(ciphertext, 'base64');
  const d = createDecipheriv('aes-256-gcm', key, Buffer.from(iv, 'base64'));
  d.setAuthTag(all.subarray(all.length - 16));
  return Buffer.concat([d.update(all.subarray(0, all.length - 16)), d.final()]);
}

/** The text with one character in its middle replaced by another base64 character. */
function alterOne(text: string): string {
  const i = Math.floor(text.length / 2);
  return text.slice(0, i) + (text[i] === 'A' ? 'B' : 'A') + text.slice(i + 1);
}

const SALT = Buffer.from('00112233445566778899aabbccddeeff', 'hex');

describe('password derivation', () => {
  it.each([
    ['the ligature fi against the two letters', 'Kon\uFB01türe', 'Konfitüre'],
    ['full-width letters against ASCII', '\uFF30\uFF41ss', 'Pass'],
    ['a decomposed umlaut against the composed one', 'A\u0308rger', '\u00C4rger'],
    ['a trailing blank, kept as it is', 'Geheim ', 'Geheim '],
    ['upper case, not folded', 'GEHEIM', 'GEHEIM'],
  ])('derives from the NFKC form: %s', async (_case, typed, nfkc) => {
    const ours = await deriveKeyBits(typed, new Uint8Array(SALT), 1000);
    expect(toHex(ours)).toBe(opensslPbkdf2(nfkc, SALT, 1000).toString('hex'));
  });

  it('tells a password with a trailing blank from the same one without', async () => {
    const a = await deriveKeyBits('Geheim ', new Uint8Array(SALT), 1000);
    const b = await deriveKeyBits('Geheim', new Uint8Array(SALT), 1000);
    expect(toHex(a)).not.toBe(toHex(b));
  });

  it('derives the login key from the trimmed, lower-cased e-mail with 600000 rounds', async () => {
    const expected = opensslPbkdf2('Mein langes Passwort', Buffer.from('qx-login-kdf2:änna.muster@example.ch', 'utf8'), 600_000).toString('hex');
    const forms = [' \u00C4nna.Muster@Example.CH\t', '\u00E4nna.muster@example.ch'];
    const keys = await Promise.all(forms.map((e) => deriveLoginKey(e, 'Mein langes Passwort')));
    expect(keys).toEqual([expected, expected]);
    expect(expected).toMatch(/^[0-9a-f]{64}$/);
  });

  it('refuses an iteration count no device writes', async () => {
    for (const n of [0, -1, 1.5, 10_000_001, Number.NaN]) {
      await expect(deriveKeyBits('x', new Uint8Array(16), n)).rejects.toThrow();
    }
  });
});

describe('data-key wrap', () => {
  const dataKey = Buffer.from('8f1c6b1d2e3a4f5061728394a5b6c7d8e9f00112233445566778899aabbccdde', 'hex');
  const password = 'Korrekt Pferd \uFB01 Batterie';
  const wrapping = opensslPbkdf2('Korrekt Pferd fi Batterie', SALT, 1234);
  const sealed = nodeSeal(wrapping, dataKey);
  const wrap: KeyWrap = { wrappedKey: sealed.ciphertext, wrapIv: sealed.iv, kdfSalt: SALT.toString('base64'), kdfIterations: 1234 };

  it('unwraps a wrap made elsewhere with its own iteration count', async () => {
    expect(await unwrapDataKey(password, wrap)).toBe(dataKey.toString('base64'));
  });

  it.each([
    ['a wrong password', 'Korrekt Pferd fi Batterie!', wrap],
    ['one altered character of the wrapped key', password, { ...wrap, wrappedKey: alterOne(wrap.wrappedKey) }],
    ['an altered salt', password, { ...wrap, kdfSalt: alterOne(wrap.kdfSalt) }],
    ['an IV that is not base64', password, { ...wrap, wrapIv: 'kein base64!' }],
    ['an iteration count of zero', password, { ...wrap, kdfIterations: 0 }],
    ['a fractional iteration count', password, { ...wrap, kdfIterations: 1234.5 }],
    ['an iteration count above ten million', password, { ...wrap, kdfIterations: 10_000_001 }],
    ['an iteration count sent as text', password, { ...wrap, kdfIterations: '1234' as unknown as number }],
  ])('fails with the unwrap message on %s', async (_case, pw, w) => {
    await expect(unwrapDataKey(pw, w)).rejects.toThrow(UNWRAP_ERROR);
  });

  it('creates a wrap that another implementation opens with the password', async () => {
    const { dataKey: created, wrap: fresh } = await createDataKey('Ein Satz, den nur ich kenne');
    expect(fresh.kdfIterations).toBe(600_000);
    expect([created.length, fresh.wrappedKey.length, fresh.wrapIv.length, fresh.kdfSalt.length]).toEqual([44, 64, 16, 24]);
    const key = opensslPbkdf2('Ein Satz, den nur ich kenne', Buffer.from(fresh.kdfSalt, 'base64'), 600_000);
    expect(nodeOpen(key, fresh.wrappedKey, fresh.wrapIv).toString('base64')).toBe(created);
  });
});

describe('vault', () => {
  const key = Buffer.from('000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f', 'hex');
  const dataKey = key.toString('base64');
  const doc = { version: 3, accounts: [{ id: 'a1', name: 'Konto «Zürich» – €' }], settings: { currency: 'CHF' } };

  it('opens a vault sealed elsewhere and seals one that opens elsewhere', async () => {
    const foreign = nodeSeal(key, Buffer.from(JSON.stringify(doc), 'utf8'));
    expect(await decryptVault(dataKey, foreign.ciphertext, foreign.iv)).toEqual(doc);
    const ours = await encryptVault(dataKey, doc);
    expect(JSON.parse(nodeOpen(key, ours.ciphertext, ours.iv).toString('utf8'))).toEqual(doc);
  });

  it('draws a fresh IV for every encryption', async () => {
    const [a, b] = await Promise.all([encryptVault(dataKey, doc), encryptVault(dataKey, doc)]);
    expect(a.iv).not.toBe(b.iv);
    expect(a.ciphertext).not.toBe(b.ciphertext);
    expect(a.iv).toHaveLength(16);
  });

  it.each([
    ['one altered ciphertext character', () => { const s = nodeSeal(key, Buffer.from('{"a":1}')); return [dataKey, alterOne(s.ciphertext), s.iv]; }],
    ['another data key', () => { const s = nodeSeal(key, Buffer.from('{"a":1}')); return [Buffer.alloc(32, 7).toString('base64'), s.ciphertext, s.iv]; }],
    ['a plaintext that is not JSON', () => { const s = nodeSeal(key, Buffer.from('kein JSON')); return [dataKey, s.ciphertext, s.iv]; }],
    ['a plaintext that is not UTF-8', () => { const s = nodeSeal(key, Buffer.from([0x22, 0xff, 0x22])); return [dataKey, s.ciphertext, s.iv]; }],
    ['a short IV', () => { const s = nodeSeal(key, Buffer.from('{}')); return [dataKey, s.ciphertext, 'AAAA']; }],
    ['a ciphertext that is not base64', () => { const s = nodeSeal(key, Buffer.from('{}')); return [dataKey, `${s.ciphertext.slice(0, -4)}A=A=`, s.iv]; }],
    ['a ciphertext with a character beyond ASCII', () => { const s = nodeSeal(key, Buffer.from('{}')); return [dataKey, `ä${s.ciphertext.slice(1)}`, s.iv]; }],
  ])('fails with the vault message on %s', async (_case, make) => {
    const [k, ct, iv] = make() as [string, string, string];
    await expect(decryptVault(k, ct, iv)).rejects.toThrow(VAULT_ERROR);
  });
});

describe('vault document', () => {
  const key = Buffer.from('000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f', 'hex');
  const dataKey = key.toString('base64');
  /** Written by an earlier version: amounts as text, notes inside month reports, an unknown account type. */
  const old = {
    accounts: [{ id: 'a1', name: 'Konto «Zürich» – €', type: 'girokonto', initialBalance: '10.5', createdAt: '2024-01-01T00:00:00.000Z' }],
    categories: [{ id: 'c1', name: 'Lohn', kind: 'income' }],
    transactions: [{ id: 't1', type: 'income', date: '2024-01-25', accountId: 'a1', categoryId: 'c1', amount: '6500', createdAt: '2024-01-25T08:00:00.000Z' }],
    watchlists: [{ id: 'w1', name: 'Meine', symbols: [] }],
    reports: [{ month: '2024-01', notes: 'Bonus' }],
    settings: { baseCurrency: 'EUR' },
  };
  const sealedAscii = (plain: string, k = key) => {
    const s = nodeSeal(k, Buffer.from(plain, 'utf8'));
    return [utf8(s.ciphertext), s.iv] as const;
  };

  it('opens, parses and normalises a vault sealed elsewhere into the document this thread puts together', async () => {
    const [ciphertext, iv] = sealedAscii(JSON.stringify(old));
    const doc = await assembleDocument(await openVaultDocument(dataKey, ciphertext, iv));
    expect(doc).toEqual(normalizeDocument(old));
    expect(doc.accounts[0]).toMatchObject({ type: 'other', initialBalance: 10.5 });
    expect([doc.transactions[0].amount, doc.notes, doc.settings.currency]).toEqual([6500, [{ month: '2024-01', notes: 'Bonus' }], 'EUR']);
  });

  it.each([
    ['another data key', () => sealedAscii(JSON.stringify(old), Buffer.alloc(32, 7)), VAULT_ERROR],
    ['a plaintext that is not JSON', () => sealedAscii('{"accounts":[kein JSON'), VAULT_ERROR],
    ['a ciphertext that is not base64', () => [utf8('kein base64!'), sealedAscii('{}')[1]] as const, VAULT_ERROR],
    ['a damaged document', () => sealedAscii('{"accounts":{}}'), 'Ungültiges Dokument: „accounts“ ist keine Liste'],
  ])('fails on %s with the message the user sees', async (_case, make, message) => {
    const [ciphertext, iv] = make();
    await expect(openVaultDocument(dataKey, ciphertext, iv)).rejects.toThrow(message);
  });
});

describe('base64', () => {
  // Node's own btoa is slow; 2 MB already lies far beyond what one argument list can carry, and the
  // benchmark encodes a 14 MB document in the browser.
  it('agrees with Node for every length around the slice border and a text of megabytes', () => {
    const big = nodeRandom(2 * 1024 * 1024 + 5);
    for (const n of [0, 1, 2, 3, 12, 16, 32, 48, 24575, 24576, 24577, 49153]) {
      const bytes = big.subarray(0, n);
      const text = toBase64(new Uint8Array(bytes));
      expect(text).toBe(bytes.toString('base64'));
      expect(Buffer.from(fromBase64(text)).equals(bytes)).toBe(true);
    }
    const text = toBase64(new Uint8Array(big));
    expect(text).toBe(big.toString('base64'));
    expect(Buffer.from(fromBase64(text)).equals(big)).toBe(true);
  });

  it.each(['abc', 'ab=c', 'a b=', '-_-_', 'YQ'])('refuses %j', (text) => {
    expect(() => fromBase64(text)).toThrow();
  });
});
