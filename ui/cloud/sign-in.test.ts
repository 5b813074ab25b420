import { createCipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { describe, expect, it, vi } from 'vitest';
import type { SecretStore } from '../core/bridge';
import type { ChoiceAnswer } from '../core/kit/choice';
import { emptyDocument } from '../core/document';
import { createAppStore } from '../core/store';
import type { DeviceState } from '../core/types';
import { ApiError, type AccountInfo, type ApiClient, type SessionRequest, type VaultRecord } from './api';
import { onClearChatCaches } from './chat-keys';
import { createSignIn, NOT_SIGNED_IN } from './sign-in';
import { codeInput, credentialsReady, formMessage, syncStatusText } from './sync-status';
import { UNWRAP_ERROR } from './vault-crypto';

const PASSWORD = 'ein langes Passwort';
const DATA_KEY = randomBytes(32);

/** A vault whose data key is wrapped under PASSWORD with a small iteration count, made by Node. */
function vaultFor(password: string, version = 3): VaultRecord {
  const salt = randomBytes(16);
  const iv = randomBytes(12);
  const c = createCipheriv('aes-256-gcm', pbkdf2Sync(password, salt, 1000, 32, 'sha256'), iv);
  const wrapped = Buffer.concat([c.update(DATA_KEY), c.final(), c.getAuthTag()]);
  return {
    version,
    updatedAt: '2026-02-03T09:05:00.000Z',
    ciphertext: new Uint8Array([1, 2, 3]),
    iv: 'IV',
    wrappedKey: wrapped.toString('base64'),
    wrapIv: iv.toString('base64'),
    kdfSalt: salt.toString('base64'),
    kdfIterations: 1000,
  };
}

interface Options {
  device?: Partial<DeviceState>;
  secrets?: Record<string, string>;
  vault?: VaultRecord | null;
  answer?: ChoiceAnswer;
  user?: AccountInfo;
  logoutFails?: boolean;
}

async function setup(o: Options = {}) {
  const steps: string[] = [];
  const secretMap = new Map(Object.entries(o.secrets ?? {}));
  const secrets: SecretStore = {
    get: async (n) => secretMap.get(n) ?? null,
    set: async (n, v) => void (steps.push(`set ${n}`), secretMap.set(n, v)),
    remove: async (n) => void (steps.push(`remove ${n}`), secretMap.delete(n)),
  };
  const store = createAppStore({
    bridge: { loadState: async () => null, saveState: async () => {}, dataLocation: async () => '', keepUnreadableCopy: async () => '' },
    today: () => '2026-03-15',
    sampleDocument: emptyDocument,
    log: () => {},
    now: () => 0,
  });
  await store.getState().init();
  store.getState().startFresh();
  store.getState().saveAccount({ name: 'Privatkonto' });
  store.getState().setDevice({ ...o.device });
  const user = o.user ?? { id: 'u2', email: 'bea@example.ch', createdAt: '2026-01-01T00:00:00.000Z' };
  const calls: string[] = [];
  const completingAtVault: boolean[] = [];
  const api: ApiClient = {
    register: async () => 'c1',
    login: async () => 'c1',
    verify: async () => (steps.push('verify'), { token: 'tok', user }),
    resend: async () => {},
    logout: async () => {
      calls.push('logout');
      if (o.logoutFails) throw new ApiError('Server nicht erreichbar.', 0);
    },
    me: async () => 0,
    deleteAccount: async (token, authKey) => void calls.push(`delete ${token} ${authKey}`),
    getVault: async () => {
      steps.push(`getVault account=${store.getState().device.account ? 'set' : 'none'}`);
      completingAtVault.push(signIn.completing.getState().active);
      return o.vault ?? null;
    },
    putVault: async () => 1,
    deleteVault: async () => {},
  };
  // The chat set-up fails here; it must never block the sign-in.
  const request: SessionRequest = async (method, path) => {
    steps.push(`chat ${method} ${path}`);
    throw new ApiError('Server nicht erreichbar.', 0);
  };
  const questions: string[] = [];
  const applied: number[] = [];
  const syncStates: string[] = [];
  const signIn = createSignIn({
    store,
    secrets,
    api: () => api,
    request,
    ask: async (title, body) => {
      steps.push('ask');
      questions.push(`${title}: ${body}`);
      return o.answer ?? null;
    },
    sync: {
      prepareCloudVault: () => void steps.push('prepare'),
      applyCloudVault: async (vault) => void applied.push(vault.version),
      setSyncState: (s) => void syncStates.push(s),
      cancelScheduled: () => {},
    },
    sessionToken: () => {},
    formatTime: (iso) => `[${iso}]`,
  });
  return { store, s: () => store.getState(), signIn, steps, secretMap, questions, applied, calls, syncStates, completingAtVault };
}

describe('completing the sign-in', () => {
  it('stores the session, tries the chat keys, unwraps the vault key and asks before taking the cloud copy', async () => {
    const vault = vaultFor(PASSWORD, 7);
    const t = await setup({ vault, answer: 'secondary' });
    const transactions = t.s().accounts;
    await t.signIn.completeSignIn('c1', '123456', PASSWORD);
    expect(t.steps).toEqual([
      'verify',
      'remove data-key',
      'remove chat-key',
      'set session-token',
      'chat GET /chat/keys/me',
      'getVault account=set',
      'set data-key',
      'prepare',
      'ask',
    ]);
    expect(t.secretMap.get('data-key')).toBe(DATA_KEY.toString('base64'));
    expect(t.questions).toEqual([
      'Cloud-Daten gefunden: In Ihrer Cloud liegen verschlüsselte Daten vom [2026-02-03T09:05:00.000Z]. Sollen sie auf dieses Gerät geladen werden? Ihre jetzigen Daten werden vorher als Sicherung abgelegt.',
    ]);
    const { wrappedKey, wrapIv, kdfSalt, kdfIterations } = vault;
    expect(t.s().device).toMatchObject({ storage: 'local', cloudVersion: 7, wrap: { wrappedKey, wrapIv, kdfSalt, kdfIterations } });
    expect(t.s().device.account).toMatchObject({ email: 'bea@example.ch' });
    expect(t.s().accounts).toBe(transactions);
    expect(t.applied).toEqual([]);
  });

  it('counts as completing from the code until the keys are stored, also when it fails', async () => {
    for (const vault of [null, vaultFor(PASSWORD, 7), vaultFor('ein anderes Passwort')]) {
      const t = await setup({ vault, answer: 'secondary' });
      expect(t.signIn.completing.getState().active).toBe(false);
      await t.signIn.completeSignIn('c1', '123456', PASSWORD).catch(() => {});
      expect(t.completingAtVault).toEqual([true]);
      expect(t.signIn.completing.getState().active).toBe(false);
    }
  });

  it('records nothing when the takeover question is closed without an answer', async () => {
    const t = await setup({ vault: vaultFor(PASSWORD, 7), answer: null });
    await t.signIn.completeSignIn('c1', '123456', PASSWORD);
    expect(t.s().device).toMatchObject({ storage: 'local', cloudVersion: 0 });
    expect(t.applied).toEqual([]);
  });

  it('applies the cloud copy and turns the sync on when asked to', async () => {
    const t = await setup({ vault: vaultFor(PASSWORD, 7), answer: 'primary' });
    await t.signIn.completeSignIn('c1', '123456', PASSWORD);
    expect(t.applied).toEqual([7]);
    expect(t.s().device.storage).toBe('cloud');
    expect(t.s().toasts.map((x) => x.text)).toEqual(['Cloud-Daten geladen. Synchronisation ist aktiv.']);
  });

  it('stays signed in without a data key when the password cannot unwrap the vault key', async () => {
    const t = await setup({ vault: vaultFor('ein anderes Passwort'), secrets: { 'data-key': 'ALT' }, device: { wrap: { wrappedKey: 'a', wrapIv: 'b', kdfSalt: 'c', kdfIterations: 1 } } });
    await expect(t.signIn.completeSignIn('c1', '123456', PASSWORD)).rejects.toThrow(UNWRAP_ERROR);
    expect([...t.secretMap.keys()]).toEqual(['session-token']);
    expect(t.s().device.wrap).toBeUndefined();
    expect(t.s().device.account).toBeDefined();
    expect(t.questions).toEqual([]);
  });

  it("drops another account's keys and chat caches before anything else", async () => {
    const cleared = vi.fn();
    const off = onClearChatCaches(cleared);
    const t = await setup({
      vault: vaultFor(PASSWORD),
      secrets: { 'data-key': 'KEY-OF-ANNA', 'chat-key': '{"priv":"anna","pub":"anna"}' },
      device: { cloudVersion: 9, dirty: true, wrap: { wrappedKey: 'anna', wrapIv: 'x', kdfSalt: 'y', kdfIterations: 600000 } },
    });
    await t.signIn.completeSignIn('c1', '123456', PASSWORD);
    off();
    expect(cleared).toHaveBeenCalled();
    expect(t.secretMap.has('chat-key')).toBe(false);
    expect(t.secretMap.get('data-key')).toBe(DATA_KEY.toString('base64'));
    expect(t.s().device).toMatchObject({ cloudVersion: 0, dirty: false });
  });

  it('keeps the chat key of the very account that signs in again', async () => {
    const user = { id: 'u2', email: 'bea@example.ch' };
    const t = await setup({ vault: vaultFor(PASSWORD), user, device: { account: user }, secrets: { 'chat-key': '{"priv":"bea","pub":"bea"}' } });
    await t.signIn.completeSignIn('c1', '123456', PASSWORD);
    expect(t.secretMap.get('chat-key')).toBe('{"priv":"bea","pub":"bea"}');
  });

  it('creates a data key and its wrap when the account has no vault, keeping local storage', async () => {
    const t = await setup({ vault: null });
    await t.signIn.completeSignIn('c1', '123456', PASSWORD);
    const wrap = t.s().device.wrap;
    expect(t.secretMap.get('data-key')).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    expect(wrap?.kdfIterations).toBe(600000);
    expect(t.s().device).toMatchObject({ storage: 'local', cloudVersion: 0 });
    expect(t.questions).toEqual([]);
  });
});

describe('signing out and closing the account', () => {
  const signedIn = {
    secrets: { 'session-token': 'tok', 'data-key': 'K', 'chat-key': '{}' },
    device: {
      account: { email: 'bea@example.ch' },
      storage: 'cloud',
      cloudVersion: 4,
      dirty: true,
      lastSyncAt: '2026-03-01T00:00:00.000Z',
      wrap: { wrappedKey: 'a', wrapIv: 'b', kdfSalt: 'c', kdfIterations: 1 },
    },
  } as const;

  it('removes the three secrets and the sync fields but keeps the document, also when the service is away', async () => {
    const t = await setup({ ...signedIn, logoutFails: true });
    const accounts = t.s().accounts;
    await t.signIn.signOut();
    expect(t.calls).toEqual(['logout']);
    expect(t.secretMap.size).toBe(0);
    expect(t.s().device).toEqual({ storage: 'local', apiUrl: t.s().device.apiUrl, cloudVersion: 0, dirty: false });
    expect(t.s().accounts).toBe(accounts);
    expect(t.syncStates).toEqual(['idle']);
    expect(t.s().toasts.map((x) => x.text)).toEqual(['Abgemeldet. Ihre Daten bleiben auf diesem Gerät.']);
  });

  it('deletes the account with the login key of the typed password', async () => {
    const t = await setup(signedIn);
    await t.signIn.closeAccount('Mein Passwort');
    expect(t.calls).toHaveLength(1);
    expect(t.calls[0]).toMatch(/^delete tok [0-9a-f]{64}$/);
    expect(t.secretMap.size).toBe(0);
    expect(t.s().toasts.map((x) => x.text)).toEqual(['Konto und Cloud-Daten wurden gelöscht. Ihre lokalen Daten bleiben erhalten.']);
    const none = await setup();
    await expect(none.signIn.closeAccount('x')).rejects.toThrow(NOT_SIGNED_IN);
  });
});

describe('the sign-in form rules', () => {
  const base = { mode: 'register' as const, email: 'a@b.ch', password: '123456789', repeat: '', terms: true, busy: false, minLength: 10, error: '' };
  it.each([
    ['a nine-character password in register mode', base, 'Mindestens 10 Zeichen.', false],
    ['a different repetition', { ...base, password: '1234567890', repeat: '1234567891' }, 'Die Passwörter stimmen nicht überein.', false],
    ['the terms not accepted', { ...base, password: '1234567890', repeat: '1234567890', terms: false }, '', false],
    ['a complete registration', { ...base, password: '1234567890', repeat: '1234567890' }, '', true],
    ['a one-character password when signing in', { ...base, mode: 'login' as const, password: 'x', error: 'Der Code ist falsch.' }, 'Der Code ist falsch.', true],
    ['an address with surrounding blanks', { ...base, mode: 'login' as const, email: ' a@b.ch', password: 'x' }, '', false],
    ['an address without a dot after the at sign', { ...base, mode: 'login' as const, email: 'a@bch', password: 'x' }, '', false],
  ])('%s', (_case, input, message, ready) => {
    expect(formMessage(input)).toBe(message);
    expect(credentialsReady(input)).toBe(ready);
  });

  it('keeps only digits in the code field and cuts a long code to six', () => {
    expect(codeInput('12ab3')).toBe('123');
    expect(codeInput('12345678')).toBe('123456');
    expect(codeInput('12 34-56')).toBe('123456');
  });

  it.each([
    [{ storage: 'local' as const }, { state: 'error' as const, message: 'x' }, 'Nur auf diesem Gerät'],
    [{ storage: 'cloud' as const, lastSyncAt: 't' }, { state: 'syncing' as const }, 'Synchronisiert gerade …'],
    [{ storage: 'cloud' as const }, { state: 'error' as const }, 'Fehler'],
    [{ storage: 'cloud' as const, lastSyncAt: 't' }, { state: 'idle' as const }, 'Zuletzt <t>'],
    [{ storage: 'cloud' as const }, { state: 'idle' as const }, 'Noch nicht synchronisiert'],
  ])('shows the sync state %#', (device, sync, text) => {
    expect(syncStatusText(device, sync, (iso) => `<${iso}>`)).toBe(text);
  });
});
