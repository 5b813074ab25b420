// Signing in, out and closing the account. The device sends only the derived login key; the service
// mails a six-digit code that completes the sign-in. Completing it stores the session, prepares the
// chat keys and the vault's data key and offers to load an existing cloud copy.
import { create } from 'zustand';
import { secretStore, type SecretStore } from '../core/bridge';
import { askChoice } from '../core/kit/choice';
import { formatDate } from '../core/format';
import { useAppStore } from '../core/store';
import type { AccountInfo, ApiClient, SessionRequest } from './api';
import { clearChatCaches, setupChatKeys } from './chat-keys';
import { apiClient, CHAT_KEY, DATA_KEY, SESSION_TOKEN, sessionRequest } from './service';
import { setSessionToken } from './session';
import { cloudSync, type CloudSync, type SyncStore } from './sync';
import { createDataKey, deriveLoginKey, UNWRAP_ERROR, unwrapDataKey } from './vault-crypto';

export type SignInMode = 'login' | 'register';

export const MIN_PASSWORD = 10;
export const CODE_LENGTH = 6;
export const RESEND_SECONDS = 60;
export const NOT_SIGNED_IN = 'Nicht angemeldet.';

export interface SignInDeps {
  readonly store: SyncStore;
  readonly secrets: SecretStore;
  readonly api: () => ApiClient;
  readonly request: SessionRequest;
  readonly ask: typeof askChoice;
  readonly sync: Pick<CloudSync, 'applyCloudVault' | 'prepareCloudVault' | 'setSyncState' | 'cancelScheduled'>;
  readonly sessionToken: (token: string | null) => void;
  /** The vault's time as the takeover question shows it. */
  readonly formatTime: (iso: string) => string;
}

/** Whether the account whose keys this device holds is the one signing in. */
function sameAccount(held: Readonly<Record<string, unknown>> | undefined, user: AccountInfo): boolean {
  if (!held) return false;
  if (typeof held.id === 'string' && typeof user.id === 'string') return held.id === user.id;
  return typeof held.email === 'string' && held.email.trim().toLowerCase() === user.email.trim().toLowerCase();
}

export function createSignIn(deps: SignInDeps) {
  const { store, secrets } = deps;
  const setDevice = (fields: Parameters<ReturnType<SyncStore['getState']>['setDevice']>[0]) => store.getState().setDevice(fields);
  const toast = (text: string, tone: 'ok' | 'error' = 'ok') => store.getState().toast(text, tone);

  /** The login key from the password, then a challenge for the code the service mails. */
  async function submitCredentials(mode: SignInMode, email: string, password: string): Promise<string> {
    const authKey = await deriveLoginKey(email, password);
    return mode === 'register' ? deps.api().register(email, authKey) : deps.api().login(email, authKey);
  }

  async function resendCode(challengeId: string): Promise<void> {
    await deps.api().resend(challengeId);
  }

  /** Forgets every key of another account, so one account's key never encrypts another's vault. */
  async function dropForeignKeys(): Promise<void> {
    await Promise.all([secrets.remove(DATA_KEY), secrets.remove(CHAT_KEY)]);
    clearChatCaches();
    setDevice({ wrap: undefined, cloudVersion: 0, dirty: false, lastSyncAt: undefined });
  }

  /**
   * Whether a sign-in is being completed. The account is recorded as soon as the code is accepted,
   * while the keys are still being derived; until they are stored nothing may use the cloud.
   */
  const completing = create<{ readonly active: boolean }>(() => ({ active: false }));

  async function completeSignIn(challengeId: string, code: string, password: string): Promise<void> {
    completing.setState({ active: true });
    try {
      await completeSteps(challengeId, code, password);
    } finally {
      completing.setState({ active: false });
    }
  }

  async function completeSteps(challengeId: string, code: string, password: string): Promise<void> {
    const api = deps.api();
    const { token, user } = await api.verify(challengeId, code);
    // After sign-out or an expired session the device no longer knows whose keys it holds, so only a
    // sign-in by the very account recorded on this device keeps them.
    if (!sameAccount(store.getState().device.account, user)) await dropForeignKeys();
    await secrets.set(SESSION_TOKEN, token);
    deps.sessionToken(token);
    setDevice({ account: user });

    try {
      await setupChatKeys(password, deps.request, secrets);
    } catch {
      // The chat page offers its own set-up.
    }

    const vault = await api.getVault(token);
    if (!vault) {
      const { dataKey, wrap } = await createDataKey(password);
      await secrets.set(DATA_KEY, dataKey);
      setDevice({ wrap, cloudVersion: 0 });
      return;
    }

    let dataKey: string;
    try {
      dataKey = await unwrapDataKey(password, vault);
    } catch {
      await secrets.remove(DATA_KEY);
      setDevice({ wrap: undefined });
      throw new Error(UNWRAP_ERROR);
    }
    await secrets.set(DATA_KEY, dataKey);
    const { wrappedKey, wrapIv, kdfSalt, kdfIterations } = vault;
    setDevice({ wrap: { wrappedKey, wrapIv, kdfSalt, kdfIterations } });

    // Decrypting takes a moment; it runs while the question is read.
    deps.sync.prepareCloudVault(vault, dataKey);
    const answer = await deps.ask(
      'Cloud-Daten gefunden',
      `In Ihrer Cloud liegen verschlüsselte Daten vom ${deps.formatTime(vault.updatedAt)}. Sollen sie auf dieses Gerät geladen werden? Ihre jetzigen Daten werden vorher als Sicherung abgelegt.`,
      'Cloud-Daten laden',
      'Lokale Daten behalten',
    );
    if (answer === 'primary') {
      await deps.sync.applyCloudVault(vault, dataKey);
      setDevice({ storage: 'cloud' });
      toast('Cloud-Daten geladen. Synchronisation ist aktiv.');
    } else if (answer === 'secondary') {
      // Only this explicit answer lets a later switch to the cloud upload over that version.
      setDevice({ storage: 'local', cloudVersion: vault.version });
    } else {
      setDevice({ storage: 'local' });
    }
  }

  async function clearLocalSession(): Promise<void> {
    deps.sync.cancelScheduled();
    deps.sessionToken(null);
    await Promise.all([secrets.remove(SESSION_TOKEN), secrets.remove(DATA_KEY), secrets.remove(CHAT_KEY)]);
    clearChatCaches();
    setDevice({ account: undefined, wrap: undefined, storage: 'local', cloudVersion: 0, dirty: false, lastSyncAt: undefined });
    deps.sync.setSyncState('idle');
  }

  async function signOut(): Promise<void> {
    const token = await secrets.get(SESSION_TOKEN);
    if (token) {
      try {
        await deps.api().logout(token);
      } catch {
        // Signed out on this device all the same.
      }
    }
    await clearLocalSession();
    toast('Abgemeldet. Ihre Daten bleiben auf diesem Gerät.');
  }

  async function closeAccount(password: string): Promise<void> {
    const account = store.getState().device.account;
    const token = await secrets.get(SESSION_TOKEN);
    if (!account || !token || typeof account.email !== 'string') throw new Error(NOT_SIGNED_IN);
    await deps.api().deleteAccount(token, await deriveLoginKey(account.email, password));
    await clearLocalSession();
    toast('Konto und Cloud-Daten wurden gelöscht. Ihre lokalen Daten bleiben erhalten.');
  }

  return { submitCredentials, resendCode, completeSignIn, completing, signOut, closeAccount, clearLocalSession };
}

export type SignIn = ReturnType<typeof createSignIn>;

export const signIn: SignIn = createSignIn({
  store: useAppStore,
  secrets: secretStore,
  api: apiClient,
  request: sessionRequest,
  ask: askChoice,
  sync: cloudSync,
  sessionToken: setSessionToken,
  formatTime: (iso) => formatDate(iso, 'd. MMMM yyyy, HH:mm'),
});

export const { submitCredentials, resendCode, completeSignIn, signOut, closeAccount, clearLocalSession } = signIn;
export const useSignInCompleting = () => signIn.completing((s) => s.active);
