import { createCipheriv, createDecipheriv } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import {
  derivePairKey,
  importPrivateKey,
  mandateLabel,
  messageLabel,
  newSharedKey,
  openText,
  sealText,
  sharedKeyOf,
  unwrapRaw,
  wrapRaw,
} from './keys';

// Two P-256 key pairs made with `openssl genpkey`; the pair key below is their ECDH secret through
// `openssl kdf HKDF` (SHA-256, salt "mq-dialog-x7", info "wrap-v1"), the wrap and the sealed
// message were made with Node's AES-GCM: all outside the code under test.
const A = {
  priv: 'MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgHTkPriJSlbW+hrfVwFfC9RUGZd6DJH667uJIaGWSrG6hRANCAATxlamy+kO2q8ruLbsFbV3AB571HvjhEL6B5fxE4mj+z2w3qVwchWkzKhFVq4+sEs0W4vYOkglCvxannaDZVjn1',
  pub: 'MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE8ZWpsvpDtqvK7i27BW1dwAee9R744RC+geX8ROJo/s9sN6lcHIVpMyoRVauPrBLNFuL2DpIJQr8Wp52g2VY59Q==',
};
const B = {
  priv: 'MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQga10QS4kJ09sKGfD4B1Ko8C3Q2qUeVXK+5vV+ZdQckAChRANCAAQOlaD108fYVIZItTkaLt2wI167TyAEcmZt1pNv3/Vo5lz2fE8i7Ewjuh3IpaLXYoZ6R2RQ6CyqAp8oDFDXW6o9',
  pub: 'MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEDpWg9dPH2FSGSLU5Gi7dsCNeu08gBHJmbdaTb9/1aOZc9nxPIuxMI7odyKWi12KGekdkUOgsqgKfKAxQ11uqPQ==',
};
const PAIR_KEY = Buffer.from('5b1b3f8408fdf0983180fb48042927f68ff95a79985368491c078306cc11b58a', 'hex');
const SHARED = Buffer.from('000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f', 'hex');
const WRAPPED = { wrappedKey: 'kZcbqbZPKc9c4FVeEFEJ227KTzq46u4z96esL88QufYVSFwesGlijFWcPlJ59pss', wrapIv: 'oKGio6Slpqeoqaqr' };
const MESSAGE = {
  ct: '4ncuzpS5mWVlv+VhcTjyq6QYB5dGYKFmCe5gcc+iuXdwLRwYHsxrhQiFVV/ZD0cnErIu0HA=',
  iv: 'sLGys7S1tre4ubq7',
  label: 'c-7f3e:2',
  text: '{"text":"Grüezi $NESN.SW – Kauf?"}',
};

/** Node's AES-256-GCM opening, as the other side of the wire would do it. */
function nodeOpen(key: Buffer, b64: string, iv: string, aad?: string): Buffer {
  const bytes = Buffer.from(b64, 'base64');
  const d = createDecipheriv('aes-256-gcm', key, Buffer.from(iv, 'base64'));
  if (aad !== undefined) d.setAAD(Buffer.from(aad));
  d.setAuthTag(bytes.subarray(bytes.length - 16));
  return Buffer.concat([d.update(bytes.subarray(0, bytes.length - 16)), d.final()]);
}

describe('pair key and key wrapping', () => {
  it('unwraps the independently made wrap from either side of the pair', async () => {
    for (const [own, peer] of [[A, B], [B, A]] as const) {
      const pair = await derivePairKey(await importPrivateKey(own.priv), peer.pub);
      const shared = await unwrapRaw(pair, WRAPPED);
      expect(Buffer.from(shared.raw).equals(SHARED)).toBe(true);
    }
  });

  it('wraps so that the independent implementation opens it under the known pair key, with a fresh IV each time', async () => {
    const pair = await derivePairKey(await importPrivateKey(A.priv), B.pub);
    const first = await wrapRaw(pair, SHARED);
    const second = await wrapRaw(pair, SHARED);
    expect(first.wrapIv).not.toBe(second.wrapIv);
    expect(Buffer.from(first.wrappedKey, 'base64')).toHaveLength(48);
    expect(nodeOpen(PAIR_KEY, first.wrappedKey, first.wrapIv).equals(SHARED)).toBe(true);
  });

  it('keeps private and pair keys from being exported', async () => {
    const priv = await importPrivateKey(A.priv);
    const pair = await derivePairKey(priv, B.pub);
    expect([priv.extractable, pair.extractable]).toEqual([false, false]);
    await expect(crypto.subtle.exportKey('raw', pair)).rejects.toThrow();
  });

  it('refuses a wrap made for someone else, an altered wrap and a key of the wrong length', async () => {
    const stranger = (await crypto.subtle.generateKey({ name: 'ECDH', namedCurve: 'P-256' }, true, ['deriveBits'])) as CryptoKeyPair;
    const outsider = await derivePairKey(stranger.privateKey, B.pub);
    await expect(unwrapRaw(outsider, WRAPPED)).rejects.toThrow();
    const pair = await derivePairKey(await importPrivateKey(A.priv), B.pub);
    const altered = { ...WRAPPED, wrappedKey: (WRAPPED.wrappedKey[0] === 'A' ? 'B' : 'A') + WRAPPED.wrappedKey.slice(1) };
    await expect(unwrapRaw(pair, altered)).rejects.toThrow();
    const short = await wrapRaw(pair, SHARED.subarray(0, 16));
    await expect(unwrapRaw(pair, short)).rejects.toThrow('Schlüssel fehlt');
  });
});

describe('sealed texts', () => {
  it('opens the independently sealed message under its label', async () => {
    const { key } = await sharedKeyOf(SHARED);
    expect(await openText(key, MESSAGE.ct, MESSAGE.iv, MESSAGE.label)).toBe(MESSAGE.text);
  });

  it('seals so that the independent implementation opens it with the same label', async () => {
    const { key } = await sharedKeyOf(SHARED);
    const sealed = await sealText(key, 'Notiz: Qualität zum fairen Preis', 'note');
    expect(nodeOpen(SHARED, sealed.ct, sealed.iv, 'note').toString('utf8')).toBe('Notiz: Qualität zum fairen Preis');
  });

  it.each([
    ['another label', { label: 'c-7f3e:3' }],
    ['another key', { key: Buffer.alloc(32, 7) }],
    ['an altered text', { ct: 'A' + MESSAGE.ct.slice(1) }],
  ])('fails under %s', async (_, change: { label?: string; key?: Buffer; ct?: string }) => {
    const { key } = await sharedKeyOf(change.key ?? SHARED);
    await expect(openText(key, change.ct ?? MESSAGE.ct, MESSAGE.iv, change.label ?? MESSAGE.label)).rejects.toThrow();
  });

  it('refuses bytes that are not UTF-8 even when the tag is right', async () => {
    const iv = Buffer.alloc(12, 1);
    const c = createCipheriv('aes-256-gcm', SHARED, iv);
    c.setAAD(Buffer.from('name'));
    const ct = Buffer.concat([c.update(Buffer.from([0xff, 0xfe])), c.final(), c.getAuthTag()]);
    const { key } = await sharedKeyOf(SHARED);
    await expect(openText(key, ct.toString('base64'), iv.toString('base64'), 'name')).rejects.toThrow();
  });

  it('names the labels of messages and mandates by place and version', () => {
    expect(messageLabel('c-7f3e', 12)).toBe('c-7f3e:12');
    expect([mandateLabel(3, 'name'), mandateLabel(3, 'data')]).toEqual(['mandate:3:name', 'mandate:3:data']);
  });
});

describe('a round trip between two key pairs', () => {
  it('a key wrapped by A for B and by A for A opens the same texts on both sides', async () => {
    const fresh = await newSharedKey();
    const aPriv = await importPrivateKey(A.priv);
    const bPriv = await importPrivateKey(B.priv);
    const forB = await wrapRaw(await derivePairKey(aPriv, B.pub), fresh.raw);
    const forA = await wrapRaw(await derivePairKey(aPriv, A.pub), fresh.raw);
    // B computes the pair key from the wrapper's public key, as the service hands it over.
    const atB = await unwrapRaw(await derivePairKey(bPriv, A.pub), forB);
    const atA = await unwrapRaw(await derivePairKey(aPriv, A.pub), forA);
    const sealed = await sealText(atA.key, '{"text":"Sitzung um 14 Uhr"}', messageLabel('team', 1));
    expect(await openText(atB.key, sealed.ct, sealed.iv, messageLabel('team', 1))).toBe('{"text":"Sitzung um 14 Uhr"}');
  });
});
