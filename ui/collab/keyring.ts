// The chat identity of this device and the keys derived from it, cached for the session: the
// identity, pair keys by the peer's public-key text and shared keys by space, id and version. All of
// it is forgotten at sign-out, so another account signing in on this device never reuses any.
import type { SecretStore } from '../core/bridge';
import { isApiError, SIGN_IN_FIRST, type SessionRequest } from '../cloud/api';
import { CHAT_KEY, setupChatKeys, type StoredChatKey } from '../cloud/chat-keys';
import { deriveLoginKey } from '../cloud/vault-crypto';
import type { CollabApi, KeyEntry, KeyGrant, Member } from './collab-api';
import { derivePairKey, importPrivateKey, KEY_MISSING, newSharedKey, unwrapRaw, wrapRaw, type SharedKey, type WrappedKey } from './keys';

export const NOT_SET_UP = 'Chat ist auf diesem Gerät noch nicht eingerichtet.';
export const NO_PUBLIC_KEY = 'Diese Person hat den Chat noch nicht eingerichtet.';
export const SETUP_FAILED = 'Die Chat-Schlüssel lassen sich mit diesem Passwort nicht entschlüsseln.';

export interface ChatIdentity {
  /** For key agreement only, never exportable. */
  readonly privateKey: CryptoKey;
  /** The own public key exactly as registered with the service. */
  readonly pub: string;
  readonly id: string;
}

export interface KeyringDeps {
  readonly secrets: SecretStore;
  readonly request: SessionRequest;
  readonly api: Pick<CollabApi, 'profile' | 'verifyPassword'>;
  /** The signed-in account's e-mail, or null when nobody is signed in. */
  readonly accountEmail: () => string | null;
}

function parseStored(text: string | null): StoredChatKey {
  if (!text) throw new Error(NOT_SET_UP);
  try {
    const value = JSON.parse(text) as Partial<StoredChatKey>;
    if (typeof value.priv === 'string' && typeof value.pub === 'string') return { priv: value.priv, pub: value.pub };
  } catch {
    // falls through to the message below
  }
  throw new Error(NOT_SET_UP);
}

export function createKeyring(deps: KeyringDeps) {
  // Bumped at every clearing: a derivation still running from before must not refill the caches.
  let generation = 0;
  let identity: Promise<ChatIdentity> | null = null;
  const pairKeys = new Map<string, Promise<CryptoKey>>();
  const sharedKeys = new Map<string, SharedKey>();

  function clear(): void {
    generation++;
    identity = null;
    pairKeys.clear();
    sharedKeys.clear();
  }

  /** A cached promise that is dropped again when it fails, so the next use tries anew. */
  function remember<T>(promise: Promise<T>, forget: () => void): Promise<T> {
    promise.catch(forget);
    return promise;
  }

  async function hasChatKeys(): Promise<boolean> {
    return (await deps.secrets.get(CHAT_KEY)) !== null;
  }

  function loadChatIdentity(): Promise<ChatIdentity> {
    if (identity) return identity;
    const loading = (async () => {
      const stored = parseStored(await deps.secrets.get(CHAT_KEY));
      const privateKey = await importPrivateKey(stored.priv).catch(() => {
        throw new Error(NOT_SET_UP);
      });
      const { id } = await deps.api.profile();
      return { privateKey, pub: stored.pub, id };
    })();
    identity = remember(loading, () => {
      if (identity === loading) identity = null;
    });
    return loading;
  }

  const ownUserId = async () => (await loadChatIdentity()).id;

  function pairKey(publicKey: string): Promise<CryptoKey> {
    const held = pairKeys.get(publicKey);
    if (held) return held;
    const started = generation;
    const deriving = loadChatIdentity().then((me) => derivePairKey(me.privateKey, publicKey));
    if (started === generation) {
      pairKeys.set(
        publicKey,
        remember(deriving, () => {
          if (pairKeys.get(publicKey) === deriving) pairKeys.delete(publicKey);
        }),
      );
    }
    return deriving;
  }

  async function wrapKeyFor(raw: Uint8Array, publicKey: string): Promise<WrappedKey> {
    if (!publicKey) throw new Error(NO_PUBLIC_KEY);
    return wrapRaw(await pairKey(publicKey), raw);
  }

  async function unwrapSharedKey(entry: Pick<KeyEntry, 'wrappedKey' | 'wrapIv' | 'wrappedByPublicKey'>): Promise<SharedKey> {
    if (!entry.wrappedByPublicKey) throw new Error(KEY_MISSING);
    return unwrapRaw(await pairKey(entry.wrappedByPublicKey), entry);
  }

  /**
   * The shared key of one version of a space (`chat:<id>`, `org:<id>` …) from the entries the service
   * sent, cached. `missing` is the message when this user holds no entry for that version.
   */
  async function spaceKey(space: string, entries: readonly KeyEntry[], version: number, missing: string): Promise<SharedKey> {
    const cacheKey = `${space}:${version}`;
    const held = sharedKeys.get(cacheKey);
    if (held) return held;
    const entry = entries.find((e) => e.version === version);
    if (!entry || !entry.wrappedByPublicKey) throw new Error(missing);
    const started = generation;
    const key = await unwrapSharedKey(entry);
    if (started === generation) sharedKeys.set(cacheKey, key);
    return key;
  }

  /**
   * A new shared key wrapped for every member who has set up the chat. The raw key is not kept: each
   * member, the caller included, gets it back from the service as a wrapped entry.
   */
  async function freshKeyFor(members: readonly Pick<Member, 'id' | 'publicKey'>[]): Promise<KeyGrant[]> {
    const fresh = await newSharedKey();
    const grants: KeyGrant[] = [];
    for (const m of members) {
      if (!m.publicKey) continue;
      grants.push({ userId: m.id, ...(await wrapKeyFor(fresh.raw, m.publicKey)) });
    }
    return grants;
  }

  /** The set-up from the chat page: the service checks the password, then the key pair comes to this device. */
  async function confirmPasswordForChat(password: string): Promise<void> {
    const email = deps.accountEmail();
    if (!email) throw new Error(SIGN_IN_FIRST);
    await deps.api.verifyPassword(await deriveLoginKey(email, password));
    try {
      await setupChatKeys(password, deps.request, deps.secrets);
    } catch (e) {
      throw isApiError(e) ? e : new Error(SETUP_FAILED);
    }
  }

  return { clear, hasChatKeys, loadChatIdentity, ownUserId, pairKey, wrapKeyFor, unwrapSharedKey, spaceKey, freshKeyFor, confirmPasswordForChat };
}

export type Keyring = ReturnType<typeof createKeyring>;
