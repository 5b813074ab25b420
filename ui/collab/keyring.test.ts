import { createCipheriv, generateKeyPairSync, pbkdf2Sync, randomBytes } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { ApiError, type Json } from '../cloud/api';
import type { SecretStore } from '../core/bridge';
import type { Person } from './collab-api';
import { createKeyring, SETUP_FAILED } from './keyring';

const PASSWORD = 'ein langes Passwort';

/** A key record on the service whose private key Node wrapped under `password`. */
function keyRecord(password: string) {
  const pair = generateKeyPairSync('ec', { namedCurve: 'P-256' });
  const pkcs8 = pair.privateKey.export({ type: 'pkcs8', format: 'der' });
  const salt = randomBytes(16);
  const iv = randomBytes(12);
  const c = createCipheriv('aes-256-gcm', pbkdf2Sync(password.normalize('NFKC'), salt, 1000, 32, 'sha256'), iv);
  const wrapped = Buffer.concat([c.update(pkcs8), c.final(), c.getAuthTag()]);
  return {
    publicKey: pair.publicKey.export({ type: 'spki', format: 'der' }).toString('base64'),
    wrappedPrivate: wrapped.toString('base64'),
    wrapIv: iv.toString('base64'),
    kdfSalt: salt.toString('base64'),
    kdfIterations: 1000,
  };
}

function setup(o: { email?: string | null; verify?: () => Promise<void>; record: Json }) {
  const stored = new Map<string, string>();
  const secrets: SecretStore = { get: async (n) => stored.get(n) ?? null, set: async (n, v) => void stored.set(n, v), remove: async (n) => void stored.delete(n) };
  const sent: string[] = [];
  const keyring = createKeyring({
    secrets,
    request: async (method, path) => {
      sent.push(`${method} ${path}`);
      return o.record;
    },
    api: {
      profile: async (): Promise<Person> => ({ id: 'u1', email: 'lea@example.ch', displayName: '', publicKey: '' }),
      verifyPassword: o.verify ?? (async () => {}),
    },
    accountEmail: () => (o.email === undefined ? 'lea@example.ch' : o.email),
  });
  return { keyring, stored, sent };
}

describe('chat set-up on this device', () => {
  it('recovers the registered key pair with the password, the same on every device', async () => {
    const record = keyRecord(PASSWORD);
    const first = setup({ record });
    const second = setup({ record });
    await first.keyring.confirmPasswordForChat(PASSWORD);
    await second.keyring.confirmPasswordForChat(PASSWORD);
    expect(JSON.parse(first.stored.get('chat-key')!)).toEqual(JSON.parse(second.stored.get('chat-key')!));
    expect((await first.keyring.loadChatIdentity()).pub).toBe(record.publicKey);
    expect(await first.keyring.ownUserId()).toBe('u1');
  });

  it('needs an account, shows the service refusal of a wrong password and never stores a half key', async () => {
    const record = keyRecord(PASSWORD);
    await expect(setup({ email: null, record }).keyring.confirmPasswordForChat(PASSWORD)).rejects.toThrow('Bitte anmelden.');
    const refused = setup({ record, verify: async () => Promise.reject(new ApiError('Das Passwort stimmt nicht.', 403)) });
    await expect(refused.keyring.confirmPasswordForChat('falsch')).rejects.toThrow('Das Passwort stimmt nicht.');
    expect(refused.sent).toEqual([]);
    // The service accepted, but its record was wrapped under another password.
    const damaged = setup({ record: keyRecord('ein anderes Passwort') });
    await expect(damaged.keyring.confirmPasswordForChat(PASSWORD)).rejects.toThrow(SETUP_FAILED);
    expect(damaged.stored.has('chat-key')).toBe(false);
  });
});
