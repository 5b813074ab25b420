// The cloud sync: the whole document is one encrypted vault on the service, versioned with an integer.
// This device uploads after local changes, stating the version it is based on; the service refuses an
// upload based on an outdated version and the user decides which copy wins. Before cloud data ever
// replaces the local document, the local document is saved to a before-cloud copy.
import { besideDataFile, hostBridge, hostCall, isHost, secretStore, type KeyValueStorage, type SecretStore } from '../core/bridge';
import { documentJsonPieces, persistedKeys } from '../core/document';
import { askChoice, type ChoiceAnswer } from '../core/kit/choice';
import { assembleDocument, type PreparedDocument } from '../core/prepared-document';
import { useAppStore, type AppState, type SyncState } from '../core/store';
import { syncHooks } from '../core/sync-hooks';
import type { DeviceState, PersistedDocument } from '../core/types';
import { isApiError, type ApiClient, type VaultRecord } from './api';
import { apiClient, DATA_KEY, SESSION_TOKEN } from './service';
import { setSessionToken } from './session';
import { openVaultDocument, sealVaultText, type KeyWrap, type SealedVault } from './vault-crypto';

export const SYNC_DELAY_MS = 2000;
export const BEFORE_CLOUD_KEY = 'orlan-data-before-cloud';

export const CONFLICT_PAUSED = 'Synchronisation pausiert: Konflikt nicht gelöst.';
export const SESSION_EXPIRED = 'Sitzung abgelaufen. Bitte neu anmelden.';
export const SIGN_IN_FIRST = 'Bitte zuerst anmelden.';

export type StorageMode = DeviceState['storage'];

/** What the sync needs of the store. */
export interface SyncStore {
  getState(): AppState;
  setState(partial: Partial<AppState>): void;
}

export interface SyncDeps {
  readonly store: SyncStore;
  readonly secrets: SecretStore;
  readonly api: () => ApiClient;
  readonly ask: (title: string, body: string, primary: string, secondary: string) => Promise<ChoiceAnswer>;
  /** Where the before-cloud copy goes: beside the data file in the host, browser storage in the preview. */
  readonly backup:
    | { readonly kind: 'host'; readonly dataLocation: () => Promise<string>; readonly writeTextFile: (path: string, content: string) => Promise<void> }
    | { readonly kind: 'preview'; readonly storage: () => KeyValueStorage };
  readonly now: () => number;
  /** Keeps the in-memory session token of the market data client in step. */
  readonly sessionToken: (token: string | null) => void;
  readonly vault: {
    /** Seals the document's compact JSON text, given in pieces. */
    readonly encrypt: (dataKey: string, json: readonly string[]) => Promise<SealedVault>;
    /**
     * Decrypts, parses and normalises the vault's document, ready to be put together (slow, off the
     * interface thread where possible).
     */
    readonly open: (dataKey: string, ciphertext: Uint8Array, iv: string) => Promise<PreparedDocument>;
  };
}

export interface CloudSync {
  startSync(): Promise<void>;
  scheduleSync(): void;
  syncNow(): Promise<void>;
  resolveConflict(token: string, dataKey: string): Promise<void>;
  expireSession(): Promise<void>;
  applyCloudVault(vault: VaultRecord, dataKey: string): Promise<void>;
  /** Starts decrypting a vault that may be applied after a question, so applying it is quick. */
  prepareCloudVault(vault: VaultRecord, dataKey: string): void;
  writeBeforeCloudBackup(): Promise<void>;
  setStorageMode(mode: StorageMode): Promise<void>;
  setSyncState(state: SyncState['state'], message?: string): void;
  /** Forgets a scheduled upload (sign-out). */
  cancelScheduled(): void;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function createCloudSync(deps: SyncDeps): CloudSync {
  const { store, secrets } = deps;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let inFlight = false;
  let pendingAgain = false;
  let changes = 0;

  const device = () => store.getState().device;
  const setDevice = (fields: Parameters<AppState['setDevice']>[0]) => store.getState().setDevice(fields);
  const toast = (text: string, tone: 'ok' | 'error' = 'ok') => store.getState().toast(text, tone);

  function setSyncState(state: SyncState['state'], message?: string): void {
    store.setState({ sync: message === undefined ? { state } : { state, message } });
  }

  function scheduleSync(): void {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      void syncNow();
    }, SYNC_DELAY_MS);
  }

  function cancelScheduled(): void {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    pendingAgain = false;
  }

  async function expireSession(): Promise<void> {
    cancelScheduled();
    deps.sessionToken(null);
    try {
      await secrets.remove(SESSION_TOKEN);
    } finally {
      setDevice({ account: undefined, storage: 'local' });
      setSyncState('error', SESSION_EXPIRED);
      toast('Ihre Sitzung ist abgelaufen. Melden Sie sich erneut an, um die Cloud zu nutzen.', 'error');
    }
  }

  async function writeBeforeCloudBackup(): Promise<void> {
    const content = documentJsonPieces(store.getState()).join('');
    const { backup } = deps;
    if (backup.kind === 'host') {
      const path = besideDataFile(await backup.dataLocation(), 'before-cloud', deps.now());
      await backup.writeTextFile(path, content);
    } else {
      backup.storage().setItem(BEFORE_CLOUD_KEY, content);
    }
  }

  /**
   * Each record's document, decrypted and prepared on the crypto worker and put together here in
   * short slices, started at most once (it uses the ciphertext up) and possibly while a question is
   * open, so answering it leaves only the swap; dropped with the record.
   */
  const openings = new WeakMap<VaultRecord, Promise<PersistedDocument>>();

  function opened(vault: VaultRecord, dataKey: string): Promise<PersistedDocument> {
    let doc = openings.get(vault);
    if (!doc) {
      doc = deps.vault.open(dataKey, vault.ciphertext, vault.iv).then((prepared) => assembleDocument(prepared));
      doc.catch(() => {}); // reported when the vault is applied
      openings.set(vault, doc);
    }
    return doc;
  }

  function prepareCloudVault(vault: VaultRecord, dataKey: string): void {
    void opened(vault, dataKey);
  }

  /**
   * Replaces the document by the vault's content. The local document is never replaced without its
   * before-cloud copy: when the copy cannot be written, nothing changes and the failure is reported.
   * The heavy work (decryption, parsing, normalisation) runs on the crypto worker; this thread only
   * puts the prepared document together in short slices and swaps it in.
   */
  async function applyCloudVault(vault: VaultRecord, dataKey: string): Promise<void> {
    const doc = await opened(vault, dataKey);
    try {
      await writeBeforeCloudBackup();
    } catch (e) {
      throw new Error(
        `Die Sicherungskopie der lokalen Daten konnte nicht geschrieben werden (${errorText(e)}). Die Cloud-Daten wurden nicht geladen.`,
      );
    }
    const next: Record<string, unknown> = {};
    for (const k of persistedKeys) next[k] = doc[k];
    syncHooks.suppress = true;
    try {
      store.setState(next as Partial<AppState>);
    } finally {
      syncHooks.suppress = false;
    }
    const { wrappedKey, wrapIv, kdfSalt, kdfIterations } = vault;
    setDevice({
      cloudVersion: vault.version,
      lastSyncAt: new Date(deps.now()).toISOString(),
      dirty: false,
      wrap: { wrappedKey, wrapIv, kdfSalt, kdfIterations },
    });
    setSyncState('idle');
  }

  async function resolveConflict(token: string, dataKey: string): Promise<void> {
    const vault = await deps.api().getVault(token);
    if (!vault) {
      setDevice({ cloudVersion: 0 });
      scheduleSync();
      return;
    }
    prepareCloudVault(vault, dataKey);
    const answer = await deps.ask(
      'Auf einem anderen Gerät gespeichert',
      'Seit Ihrer letzten Synchronisation wurde die Cloud von einem anderen Gerät aktualisiert. Welche Version möchten Sie behalten?',
      'Cloud-Version laden',
      'Meine Version behalten',
    );
    if (answer === 'primary') {
      await applyCloudVault(vault, dataKey);
    } else if (answer === 'secondary') {
      setDevice({ cloudVersion: vault.version });
      scheduleSync();
    } else {
      setSyncState('error', CONFLICT_PAUSED);
    }
  }

  async function credentials(): Promise<{ token: string; dataKey: string } | null> {
    const [token, dataKey] = await Promise.all([secrets.get(SESSION_TOKEN), secrets.get(DATA_KEY)]);
    return token && dataKey ? { token, dataKey } : null;
  }

  /**
   * Runs sync work as the one piece in flight: a `syncNow` that arrives meanwhile only asks for one
   * more upload afterwards, so no second upload and no second question can start.
   */
  async function exclusive(work: () => Promise<void>): Promise<void> {
    if (inFlight) {
      pendingAgain = true;
      return;
    }
    inFlight = true;
    try {
      await work();
    } finally {
      inFlight = false;
      if (pendingAgain) {
        pendingAgain = false;
        scheduleSync();
      }
    }
  }

  async function upload(d: DeviceState & { readonly wrap: KeyWrap }): Promise<void> {
    const keys = await credentials();
    if (!keys) {
      await expireSession();
      return;
    }
    setSyncState('syncing');
    const counted = changes;
    try {
      const { ciphertext, iv } = await deps.vault.encrypt(keys.dataKey, documentJsonPieces(store.getState()));
      const { wrappedKey, wrapIv, kdfSalt, kdfIterations } = d.wrap;
      const version = await deps.api().putVault(keys.token, {
        wrappedKey,
        wrapIv,
        kdfSalt,
        kdfIterations,
        baseVersion: d.cloudVersion,
        ciphertext,
        iv,
      });
      setDevice({ cloudVersion: version, lastSyncAt: new Date(deps.now()).toISOString(), dirty: changes !== counted });
      setSyncState('idle');
    } catch (e) {
      if (isApiError(e) && e.status === 409) {
        try {
          await resolveConflict(keys.token, keys.dataKey);
        } catch (inner) {
          if (isApiError(inner) && inner.status === 401) await expireSession();
          else setSyncState('error', errorText(inner));
        }
      } else if (isApiError(e) && e.status === 401) {
        await expireSession();
      } else {
        setSyncState('error', errorText(e));
      }
    }
  }

  /** The device state when this device syncs, else null. */
  function syncing(): (DeviceState & { readonly wrap: KeyWrap }) | null {
    const d = device();
    return d.storage === 'cloud' && d.account && d.wrap ? (d as DeviceState & { readonly wrap: KeyWrap }) : null;
  }

  async function syncNow(): Promise<void> {
    if (!syncing()) return;
    await exclusive(async () => {
      const d = syncing();
      if (d) await upload(d);
    });
  }

  async function startSync(): Promise<void> {
    syncHooks.onLocalChange = () => {
      changes += 1;
      scheduleSync();
    };
    const d = device();
    if (!d.account) return;
    const token = await secrets.get(SESSION_TOKEN);
    deps.sessionToken(token);
    if (d.storage !== 'cloud') return;
    await exclusive(async () => {
      const keys = await credentials();
      if (!keys) {
        await expireSession();
        return;
      }
      try {
        const vault = await deps.api().getVault(keys.token);
        const now = device();
        const ready = syncing();
        if (!vault) {
          if (ready) await upload(ready);
        } else if (vault.version > now.cloudVersion) {
          if (now.dirty) await resolveConflict(keys.token, keys.dataKey);
          else await applyCloudVault(vault, keys.dataKey);
        } else if (now.dirty && ready) await upload(ready);
      } catch (e) {
        if (isApiError(e) && e.status === 401) await expireSession();
        else setSyncState('error', errorText(e));
      }
    });
  }

  async function setStorageMode(mode: StorageMode): Promise<void> {
    if (mode === 'local') {
      setDevice({ storage: 'local' });
      cancelScheduled();
      const token = await secrets.get(SESSION_TOKEN);
      if (!token) return;
      const answer = await deps.ask(
        'Cloud-Kopie löschen?',
        'Ab jetzt wird nur noch auf diesem Gerät gespeichert. Möchten Sie die verschlüsselte Kopie in der Cloud löschen?',
        'Cloud-Kopie löschen',
        'Behalten',
      );
      if (answer !== 'primary') return;
      await deps.api().deleteVault(token);
      setDevice({ cloudVersion: 0 });
      toast('Cloud-Kopie gelöscht.');
      return;
    }
    const d = device();
    const keys = await credentials();
    if (!d.account || !d.wrap || !keys) throw new Error(SIGN_IN_FIRST);
    const api = deps.api();
    const cloudVersion = await api.me(keys.token);
    if (cloudVersion > device().cloudVersion) {
      const vault = await api.getVault(keys.token);
      if (vault) {
        prepareCloudVault(vault, keys.dataKey);
        const answer = await deps.ask(
          'Neuere Daten in der Cloud',
          'In der Cloud liegen Daten von einem anderen Gerät. Welche Version möchten Sie verwenden?',
          'Cloud-Daten laden',
          'Diese Daten hochladen',
        );
        if (answer === null) return;
        if (answer === 'primary') {
          await applyCloudVault(vault, keys.dataKey);
          setDevice({ storage: 'cloud' });
          return;
        }
        setDevice({ cloudVersion: vault.version });
      }
    }
    setDevice({ storage: 'cloud', dirty: true });
    await syncNow();
  }

  return {
    prepareCloudVault,
    startSync,
    scheduleSync,
    syncNow,
    resolveConflict,
    expireSession,
    applyCloudVault,
    writeBeforeCloudBackup,
    setStorageMode,
    setSyncState,
    cancelScheduled,
  };
}

export const cloudSync: CloudSync = createCloudSync({
  store: useAppStore,
  secrets: secretStore,
  api: apiClient,
  ask: askChoice,
  backup: isHost
    ? {
        kind: 'host',
        dataLocation: () => hostBridge.dataLocation(),
        writeTextFile: async (path, content) => {
          await hostCall('write_text_file', { path, content });
        },
      }
    : { kind: 'preview', storage: () => globalThis.localStorage },
  now: () => Date.now(),
  sessionToken: setSessionToken,
  vault: { encrypt: sealVaultText, open: openVaultDocument },
});

export const {
  startSync,
  scheduleSync,
  syncNow,
  resolveConflict,
  expireSession,
  applyCloudVault,
  writeBeforeCloudBackup,
  setStorageMode,
  setSyncState,
} = cloudSync;
