import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SecretStore } from '../core/bridge';
import type { ChoiceAnswer } from '../core/kit/choice';
import { dataFileText, emptyDocument } from '../core/document';
import { createAppStore, type AppStore } from '../core/store';
import { syncHooks } from '../core/sync-hooks';
import type { DeviceState, PersistedDocument } from '../core/types';
import { ApiError, createApiClient, REQUEST_TIMEOUT_MS, UNREACHABLE, type ApiClient, type VaultRecord, type VaultUpload } from './api';
import { prepareVaultPlaintext, VAULT_ERROR } from './vault-plaintext';
import { BEFORE_CLOUD_KEY, CONFLICT_PAUSED, createCloudSync, SESSION_EXPIRED, SIGN_IN_FIRST, SYNC_DELAY_MS, type CloudSync } from './sync';

const WRAP = { wrappedKey: 'W'.repeat(64), wrapIv: 'I'.repeat(16), kdfSalt: 'S'.repeat(24), kdfIterations: 600000 };
const ACCOUNT = { id: 'u1', email: 'anna@example.ch', createdAt: '2026-01-05T10:00:00.000Z' };

/** The vault "encryption" of these tests: readable, so a test can see what was uploaded. */
const sealed = (key: string, json: string) => new TextEncoder().encode(`${key}|${json}`);
/** The data keys of the decryptions started, and how many had started when each question was asked. */
const decryptions: string[] = [];
const decryptionsAtQuestion: number[] = [];
const fakeVault = {
  encrypt: async (key: string, json: readonly string[]) => ({ ciphertext: sealed(key, json.join('')), iv: 'iv' }),
  /** As the crypto worker opens a vault, with the fake decryption in front. */
  open: async (key: string, ciphertext: Uint8Array) => {
    const text = new TextDecoder().decode(ciphertext);
    const bar = text.indexOf('|');
    decryptions.push(text.slice(0, bar));
    if (text.slice(0, bar) !== key) throw new Error(VAULT_ERROR);
    return prepareVaultPlaintext(new TextEncoder().encode(text.slice(bar + 1)));
  },
};

/** An in-memory service: vault versions, 409 on a stale base, 401 for an unknown token. */
function fakeService() {
  const svc = {
    token: 'tok',
    vault: null as VaultRecord | null,
    uploads: [] as VaultUpload[],
    /** When set, uploads wait for this gate before they are answered. */
    gate: null as Promise<void> | null,
    hang: false,
  };
  const authorised = (token: string) => {
    if (token !== svc.token) throw new ApiError('Bitte melden Sie sich an.', 401);
  };
  const api: ApiClient = {
    register: async () => 'c',
    login: async () => 'c',
    verify: async () => ({ token: svc.token, user: ACCOUNT }),
    resend: async () => {},
    logout: async () => {},
    me: async (t) => (authorised(t), svc.vault?.version ?? 0),
    deleteAccount: async () => {},
    getVault: async (t) => (authorised(t), svc.vault),
    async putVault(t, upload) {
      authorised(t);
      svc.uploads.push(upload);
      if (svc.gate) await svc.gate;
      const current = svc.vault?.version ?? 0;
      if (upload.baseVersion !== current) throw new ApiError('Die Cloud-Daten wurden inzwischen auf einem anderen Gerät geändert.', 409);
      const { baseVersion: _b, ...rest } = upload;
      svc.vault = { ...rest, version: current + 1, updatedAt: '2026-03-01T09:00:00.000Z' };
      return current + 1;
    },
    deleteVault: async (t) => {
      authorised(t);
      svc.vault = null;
    },
  };
  return { svc, api };
}

function memorySecrets(initial: Record<string, string>) {
  const map = new Map(Object.entries(initial));
  const secrets: SecretStore = {
    get: async (n) => map.get(n) ?? null,
    set: async (n, v) => void map.set(n, v),
    remove: async (n) => void map.delete(n),
  };
  return { map, secrets };
}

interface Setup {
  device?: Partial<DeviceState>;
  doc?: PersistedDocument;
  secrets?: Record<string, string>;
  answers?: (ChoiceAnswer | Promise<ChoiceAnswer>)[];
  backupFails?: boolean;
  api?: ApiClient;
}

const flush = async () => {
  for (let i = 0; i < 40; i++) await Promise.resolve();
};

function docWith(note: string): PersistedDocument {
  const d = emptyDocument();
  return { ...d, settings: { ...d.settings, userName: note } };
}

async function setup(opts: Setup = {}) {
  const device: DeviceState = { storage: 'cloud', apiUrl: 'x', cloudVersion: 1, dirty: false, account: ACCOUNT, wrap: WRAP, ...opts.device };
  const stored = dataFileText(opts.doc ?? docWith('Lokal'), device);
  const store: AppStore = createAppStore({
    bridge: { loadState: async () => stored, saveState: async () => {}, dataLocation: async () => '/d/orlan-data.json', keepUnreadableCopy: async () => '' },
    today: () => '2026-03-15',
    sampleDocument: emptyDocument,
    log: () => {},
    now: () => 0,
  });
  await store.getState().init();
  const { svc, api } = fakeService();
  const { map, secrets } = memorySecrets(opts.secrets ?? { 'session-token': 'tok', 'data-key': 'KEY' });
  const backups: string[] = [];
  const questions: string[] = [];
  const answers = [...(opts.answers ?? [])];
  const sync: CloudSync = createCloudSync({
    store,
    secrets,
    api: () => opts.api ?? api,
    ask: async (title) => {
      questions.push(title);
      decryptionsAtQuestion.push(decryptions.length);
      return answers.shift() ?? null;
    },
    backup: {
      kind: 'preview',
      storage: () => ({
        getItem: () => null,
        removeItem: () => {},
        setItem: (key, value) => {
          if (opts.backupFails) throw new Error('QuotaExceededError');
          expect(key).toBe(BEFORE_CLOUD_KEY);
          backups.push(value);
        },
      }),
    },
    now: () => Date.parse('2026-03-15T12:00:00.000Z'),
    sessionToken: () => {},
    vault: fakeVault,
  });
  const s = () => store.getState();
  /** Puts a version on the service as another device would. */
  const otherDevice = (doc: PersistedDocument, version: number) => {
    svc.vault = { ...WRAP, version, updatedAt: '2026-03-14T08:00:00.000Z', iv: 'iv', ciphertext: sealed('KEY', JSON.stringify(doc)) };
  };
  const uploadedNames = () => svc.uploads.map((u) => (JSON.parse(new TextDecoder().decode(u.ciphertext).slice(4)) as PersistedDocument).settings.userName);
  return { store, s, svc, sync, map, backups, questions, otherDevice, uploadedNames };
}

beforeEach(() => {
  decryptions.length = 0;
  decryptionsAtQuestion.length = 0;
  vi.useFakeTimers();
  syncHooks.onLocalChange = undefined;
  syncHooks.suppress = false;
});
afterEach(() => {
  vi.useRealTimers();
});

describe('uploads after local changes', () => {
  it('sends three edits within two seconds as one upload, 2000 ms after the last', async () => {
    const t = await setup();
    t.otherDevice(docWith('Lokal'), 1);
    await t.sync.startSync();
    for (const name of ['A', 'B', 'C']) {
      t.s().updateSettings({ userName: name });
      await vi.advanceTimersByTimeAsync(600);
    }
    expect(t.svc.uploads).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS - 600 - 1);
    expect(t.svc.uploads).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    await flush();
    expect(t.uploadedNames()).toEqual(['C']);
    expect(t.svc.uploads[0]).toMatchObject({ ...WRAP, baseVersion: 1 });
    expect(t.s().device).toMatchObject({ cloudVersion: 2, dirty: false, lastSyncAt: '2026-03-15T12:00:00.000Z' });
    expect(t.s().sync).toEqual({ state: 'idle' });
  });

  it('keeps the document dirty after an edit made during the upload and uploads once more', async () => {
    const t = await setup();
    t.otherDevice(docWith('Lokal'), 1);
    await t.sync.startSync();
    let open!: () => void;
    t.svc.gate = new Promise((r) => (open = r));
    t.s().updateSettings({ userName: 'Erste' });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    expect(t.s().sync.state).toBe('syncing');
    t.s().updateSettings({ userName: 'Zweite' });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS); // the timer fires while the first upload is on its way
    expect(t.svc.uploads).toHaveLength(1);
    open();
    t.svc.gate = null;
    await flush();
    expect(t.s().device).toMatchObject({ cloudVersion: 2, dirty: true });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.uploadedNames()).toEqual(['Erste', 'Zweite']);
    expect(t.s().device).toMatchObject({ cloudVersion: 3, dirty: false });
    await vi.advanceTimersByTimeAsync(10 * SYNC_DELAY_MS);
    expect(t.svc.uploads).toHaveLength(2);
  });
});

describe('conflicts', () => {
  async function conflicted(answer: ChoiceAnswer) {
    const t = await setup({ answers: [answer] });
    t.otherDevice(docWith('Lokal'), 1);
    await t.sync.startSync();
    t.otherDevice(docWith('Andere'), 2);
    t.s().updateSettings({ userName: 'Meine' });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.questions).toEqual(['Auf einem anderen Gerät gespeichert']);
    return t;
  }

  it('loads the cloud version after keeping the local one as before-cloud copy', async () => {
    const t = await conflicted('primary');
    // Decrypted once, already while the question was open.
    expect([decryptions, decryptionsAtQuestion]).toEqual([['KEY'], [1]]);
    expect(t.s().settings.userName).toBe('Andere');
    expect(t.backups.map((b) => (JSON.parse(b) as PersistedDocument).settings.userName)).toEqual(['Meine']);
    expect(Object.keys(JSON.parse(t.backups[0]) as object)).not.toContain('device');
    expect(t.s().device).toMatchObject({ cloudVersion: 2, dirty: false });
    expect(t.s().sync).toEqual({ state: 'idle' });
    await vi.advanceTimersByTimeAsync(10 * SYNC_DELAY_MS);
    expect(t.svc.uploads).toHaveLength(1); // the applied copy is not sent back
  });

  it('keeps my version and overwrites the cloud with it two seconds later', async () => {
    const t = await conflicted('secondary');
    expect(t.s().device.cloudVersion).toBe(2);
    expect(t.s().sync.state).toBe('syncing');
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.uploadedNames()).toEqual(['Meine', 'Meine']);
    expect(t.svc.uploads[1].baseVersion).toBe(2);
    expect(t.s().device).toMatchObject({ cloudVersion: 3, dirty: false });
    expect(t.backups).toEqual([]);
  });

  it('pauses when the question is closed and asks again at the next change', async () => {
    const t = await conflicted(null);
    expect(t.s().sync).toEqual({ state: 'error', message: CONFLICT_PAUSED });
    expect(t.s().device).toMatchObject({ cloudVersion: 1, dirty: true });
    expect(t.s().settings.userName).toBe('Meine');
    t.s().updateSettings({ userName: 'Noch eine' });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.questions).toHaveLength(2);
  });

  it('leaves the document alone and reports it when the before-cloud copy cannot be written', async () => {
    const t = await setup({ answers: ['primary'], backupFails: true });
    t.otherDevice(docWith('Lokal'), 1);
    await t.sync.startSync();
    t.otherDevice(docWith('Andere'), 2);
    t.s().updateSettings({ userName: 'Meine' });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.s().settings.userName).toBe('Meine');
    expect(t.s().device).toMatchObject({ cloudVersion: 1, dirty: true });
    expect(t.s().sync.state).toBe('error');
    expect(t.s().sync.message).toMatch(/^Die Sicherungskopie der lokalen Daten konnte nicht geschrieben werden \(QuotaExceededError\)/);
  });
});

describe('a cloud copy that cannot be opened', () => {
  const CASES = [
    ['sealed under another data key', sealed('FREMD', JSON.stringify(docWith('Andere'))), VAULT_ERROR],
    ['whose plaintext is no JSON', sealed('KEY', '{"accounts":[kein JSON'), VAULT_ERROR],
    ['whose bookings are no list', sealed('KEY', '{"accounts":[],"transactions":{"t1":{}}}'), 'Ungültiges Dokument: „transactions“ ist keine Liste'],
  ] as const;
  const unreadable = (ciphertext: Uint8Array, version: number): VaultRecord => ({ ...WRAP, version, updatedAt: '2026-03-14T08:00:00.000Z', iv: 'iv', ciphertext });

  it.each(CASES)('leaves the local data, its backup and the sync fields alone in a conflict, for a copy %s', async (_case, ciphertext, message) => {
    const t = await setup({ answers: ['primary'] });
    t.otherDevice(docWith('Lokal'), 1);
    await t.sync.startSync();
    t.svc.vault = unreadable(ciphertext, 2);
    t.s().updateSettings({ userName: 'Meine' });
    const before = dataFileText(t.s(), t.s().device);
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.questions).toEqual(['Auf einem anderen Gerät gespeichert']);
    expect(t.s().sync).toEqual({ state: 'error', message });
    expect(dataFileText(t.s(), t.s().device)).toBe(before);
    expect(t.s().device).toMatchObject({ cloudVersion: 1, dirty: true });
    expect(t.backups).toEqual([]);
  });

  it.each(CASES)('shows the failure at start for a copy %s and keeps the document', async (_case, ciphertext, message) => {
    const t = await setup({ device: { cloudVersion: 1, dirty: false } });
    t.svc.vault = unreadable(ciphertext, 3);
    const before = dataFileText(t.s(), t.s().device);
    await t.sync.startSync();
    await flush();
    expect(t.s().sync).toEqual({ state: 'error', message });
    expect(dataFileText(t.s(), t.s().device)).toBe(before);
    expect(t.backups).toEqual([]);
  });
});

describe('sessions and failures', () => {
  it('ends the session on 401 but keeps the keys and the document', async () => {
    const t = await setup();
    t.otherDevice(docWith('Lokal'), 1);
    await t.sync.startSync();
    t.svc.token = 'another';
    t.s().updateSettings({ userName: 'Offline' });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect([...t.map.keys()]).toEqual(['data-key']);
    expect(t.s().device.account).toBeUndefined();
    expect(t.s().device.storage).toBe('local');
    expect(t.s().sync).toEqual({ state: 'error', message: SESSION_EXPIRED });
    expect(t.s().toasts.map((x) => [x.text, x.tone])).toContainEqual([
      'Ihre Sitzung ist abgelaufen. Melden Sie sich erneut an, um die Cloud zu nutzen.',
      'error',
    ]);
    expect(t.s().settings.userName).toBe('Offline');
  });

  it('ends the session at start when the data key is missing', async () => {
    const t = await setup({ secrets: { 'session-token': 'tok' } });
    await t.sync.startSync();
    expect(t.s().sync).toEqual({ state: 'error', message: SESSION_EXPIRED });
    expect(t.map.size).toBe(0);
  });

  it('gives up on a service that never answers, stays dirty and tries again at the next change', async () => {
    const hanging = createApiClient('http://x', {
      fetch: (_u, init) => new Promise((_r, reject) => init.signal?.addEventListener('abort', () => reject(new Error('aborted')))),
    });
    const t = await setup({ api: hanging, device: { cloudVersion: 1 } });
    const starting = t.sync.startSync(); // the start's question for the vault hangs as well
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS);
    await starting;
    await flush();
    expect(t.s().sync).toEqual({ state: 'error', message: UNREACHABLE });
    t.s().updateSettings({ userName: 'Neu' });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.s().sync.state).toBe('syncing');
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS);
    await flush();
    expect(t.s().sync).toEqual({ state: 'error', message: UNREACHABLE });
    expect(t.s().device.dirty).toBe(true);
    t.s().updateSettings({ userName: 'Noch neuer' });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.s().sync.state).toBe('syncing'); // not stuck in flight
  });
});

describe('start', () => {
  it('loads a newer vault without asking when nothing changed here, and asks nothing at the next start', async () => {
    const t = await setup({ device: { cloudVersion: 1, dirty: false } });
    t.otherDevice(docWith('Andere'), 3);
    await t.sync.startSync();
    await flush();
    expect(t.questions).toEqual([]);
    expect(t.s().settings.userName).toBe('Andere');
    expect(t.backups).toHaveLength(1);
    expect(t.s().device).toMatchObject({ cloudVersion: 3, dirty: false });

    const again = await setup({ doc: docWith('Andere'), device: { cloudVersion: 3, dirty: false } });
    again.otherDevice(docWith('Andere'), 3);
    await again.sync.startSync();
    await vi.advanceTimersByTimeAsync(10 * SYNC_DELAY_MS);
    expect([again.questions, again.svc.uploads, again.backups]).toEqual([[], [], []]);
    expect(again.s().device.dirty).toBe(false);
  });

  it('asks when a newer vault meets edits made offline, and uploads them over an unchanged vault', async () => {
    const t = await setup({ device: { cloudVersion: 1, dirty: true }, answers: ['secondary'] });
    t.otherDevice(docWith('Andere'), 2);
    await t.sync.startSync();
    expect(t.questions).toEqual(['Auf einem anderen Gerät gespeichert']);

    const u = await setup({ device: { cloudVersion: 1, dirty: true } });
    u.otherDevice(docWith('Alt'), 1);
    await u.sync.startSync();
    expect(u.uploadedNames()).toEqual(['Lokal']);
    expect(u.questions).toEqual([]);
  });

  it('lets no upload or second question start while the start-up question is open', async () => {
    let answer!: (a: ChoiceAnswer) => void;
    const t = await setup({ device: { cloudVersion: 1, dirty: true }, answers: [new Promise<ChoiceAnswer>((r) => (answer = r))] });
    t.otherDevice(docWith('Andere'), 2);
    const starting = t.sync.startSync();
    await flush();
    t.s().updateSettings({ userName: 'Während der Frage' });
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect([t.questions.length, t.svc.uploads.length]).toEqual([1, 0]);
    answer('secondary');
    await starting;
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.uploadedNames()).toEqual(['Während der Frage']);
    expect(t.svc.uploads[0].baseVersion).toBe(2);
    expect(t.questions).toHaveLength(1);
  });

  it('recreates a deleted vault: the stale base meets 409, version 0, another upload two seconds later', async () => {
    const t = await setup({ device: { cloudVersion: 5, dirty: false } });
    await t.sync.startSync();
    await flush();
    expect(t.svc.uploads.map((u) => u.baseVersion)).toEqual([5]);
    expect(t.s().device.cloudVersion).toBe(0);
    await vi.advanceTimersByTimeAsync(SYNC_DELAY_MS);
    await flush();
    expect(t.svc.uploads.map((u) => u.baseVersion)).toEqual([5, 0]);
    expect(t.s().device).toMatchObject({ cloudVersion: 1, dirty: false });
  });
});

describe('storage switch', () => {
  it('keeps the cloud copy on "Behalten" and later returns to the cloud without a question', async () => {
    const t = await setup({ answers: ['secondary'] });
    t.otherDevice(docWith('Lokal'), 1);
    await t.sync.setStorageMode('local');
    expect(t.questions).toEqual(['Cloud-Kopie löschen?']);
    expect(t.s().device).toMatchObject({ storage: 'local', cloudVersion: 1 });
    expect(t.svc.vault?.version).toBe(1);
    t.s().updateSettings({ userName: 'Lokal geändert' });
    await t.sync.setStorageMode('cloud');
    expect(t.questions).toHaveLength(1);
    expect(t.uploadedNames()).toEqual(['Lokal geändert']);
    expect(t.s().device).toMatchObject({ storage: 'cloud', cloudVersion: 2, dirty: false });
  });

  it('deletes the cloud copy on request', async () => {
    const t = await setup({ answers: ['primary'] });
    t.otherDevice(docWith('Lokal'), 4);
    await t.sync.setStorageMode('local');
    expect(t.svc.vault).toBeNull();
    expect(t.s().device.cloudVersion).toBe(0);
    expect(t.s().toasts.map((x) => x.text)).toContain('Cloud-Kopie gelöscht.');
  });

  it.each([
    ['closed', null, 'Lokal', 'local', 0],
    ['"Cloud-Daten laden"', 'primary', 'Andere', 'cloud', 0],
    ['"Diese Daten hochladen"', 'secondary', 'Lokal', 'cloud', 1],
  ] as const)('asks about newer cloud data when switching to the cloud: %s', async (_c, answer, name, storage, uploads) => {
    const t = await setup({ device: { storage: 'local', cloudVersion: 1 }, answers: [answer] });
    t.otherDevice(docWith('Andere'), 4);
    await t.sync.setStorageMode('cloud');
    expect(t.questions).toEqual(['Neuere Daten in der Cloud']);
    expect([t.s().settings.userName, t.s().device.storage, t.svc.uploads.length]).toEqual([name, storage, uploads]);
    if (uploads) expect(t.svc.uploads[0].baseVersion).toBe(4);
  });

  it('refuses the cloud without a complete sign-in', async () => {
    const t = await setup({ device: { storage: 'local' }, secrets: { 'session-token': 'tok' } });
    await expect(t.sync.setStorageMode('cloud')).rejects.toThrow(SIGN_IN_FIRST);
    expect(t.s().device.storage).toBe('local');
  });
});

describe('loading the document', () => {
  it('keeps the stored dirty flag and marks it only when standing orders were booked', async () => {
    const clean = await setup({ device: { dirty: false } });
    expect(clean.s().device.dirty).toBe(false);
    const doc = docWith('Lokal');
    const withOrder: PersistedDocument = {
      ...doc,
      accounts: [{ id: 'a', name: 'Konto', type: 'checking', initialBalance: 0, createdAt: '2026-01-01T00:00:00.000Z' }],
      recurring: [
        { id: 'r', name: 'Miete', type: 'expense', amount: 10, accountId: 'a', frequency: 'monthly', startDate: '2026-02-01', nextDate: '2026-03-01', active: true },
      ],
    };
    const booked = await setup({ doc: withOrder, device: { dirty: false } });
    expect(booked.s().transactions.length).toBeGreaterThan(0);
    expect(booked.s().device.dirty).toBe(true);
  });

  it('uploads exactly the fifteen document keys', async () => {
    const doc = docWith('X');
    const t = await setup({ doc });
    await t.sync.syncNow();
    expect(new TextDecoder().decode(t.svc.uploads[0].ciphertext)).toBe(`KEY|${JSON.stringify(doc)}`);
  });
});
