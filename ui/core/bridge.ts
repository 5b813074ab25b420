// The one place that knows whether the desktop host is there. Inside the host every operation goes
// through the host's command channel; in the browser preview the same operations fall back to
// browser storage, downloads and the browser's file picker.
import { toBase64 } from './base64';

/** The host's page channel: resolves with the command's JSON result or rejects with its error text. */
export interface HostChannel {
  postMessage(message: { command: string; args: Record<string, unknown> }): Promise<unknown>;
}

interface HostGlobal {
  webkit?: { messageHandlers?: { kestrel?: HostChannel } };
}

/** Browser storage as far as the preview uses it. */
export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export interface HostBridge {
  loadState(): Promise<string | null>;
  /**
   * Writes the data file. `leaving`: the page is closing, so the save must leave at once; a
   * request started while the page unloads may be cancelled.
   */
  saveState(text: string, leaving?: boolean): Promise<void>;
  /** The data file's full path, or "Browser (Vorschaumodus)" in the preview. */
  dataLocation(): Promise<string>;
  /** True when written or downloaded, false when the user cancelled the dialog. */
  saveFile(defaultName: string, text: string, ext: string, filterName: string): Promise<boolean>;
  saveBinary(defaultName: string, bytes: Uint8Array, ext: string, filterName: string, mediaType?: string): Promise<boolean>;
  /** The chosen file's text, or null. In the preview a closed picker may never answer. */
  openTextFile(ext: string, filterName: string): Promise<string | null>;
  openUrl(url: string): Promise<void>;
  /**
   * Keeps a copy of a data file text that could not be read, beside the data file as
   * `orlan-data.unreadable-<ms>.json` (in the preview under `orlan-data-unreadable-<ms>`), and
   * answers where it went.
   */
  keepUnreadableCopy(text: string, now?: number): Promise<string>;
}

export interface SecretStore {
  get(name: string): Promise<string | null>;
  set(name: string, value: string): Promise<void>;
  remove(name: string): Promise<void>;
}

export const DATA_STORAGE_KEY = 'orlan-data';
export const SECRET_STORAGE_PREFIX = 'orlan-secret-';
export const PREVIEW_LOCATION = 'Browser (Vorschaumodus)';
export const NO_HOST_ERROR = 'Diese Funktion gibt es nur in der Desktop-Anwendung.';

/** The host's error as the plain text it is, whatever wrapper the channel put around it. */
export function unwrapHostError(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string') return message;
    try {
      return JSON.stringify(error);
    } catch {
      // fall through
    }
  }
  return String(error);
}

export type HostCall = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export function makeHostCall(channel: HostChannel | undefined): HostCall {
  return async (command, args = {}) => {
    if (!channel) throw new Error(NO_HOST_ERROR);
    try {
      return await channel.postMessage({ command, args });
    } catch (e) {
      throw new Error(unwrapHostError(e));
    }
  };
}

/** The copy's path beside the data file: the file name `orlan-data.json` becomes `orlan-data.<kind>-<ms>.json`. */
export function besideDataFile(dataPath: string, kind: string, ms: number): string {
  const name = `orlan-data.${kind}-${ms}.json`;
  if (dataPath.endsWith('orlan-data.json')) return dataPath.slice(0, -'orlan-data.json'.length) + name;
  const slash = Math.max(dataPath.lastIndexOf('/'), dataPath.lastIndexOf('\\'));
  return dataPath.slice(0, slash + 1) + name;
}

const asText = (v: unknown): string | null => (typeof v === 'string' ? v : null);

/** The host's answer to a posted save when it refused or failed it, with its text. */
export class HostRefusal extends Error {}

/** Posts a data file's text to the host; `page` and `seq` number the saves of this page load. */
export type SavePost = (text: string, page: string, seq: number) => Promise<void>;

/**
 * The document as the body of a POST to the host: a channel message copies a text of many
 * megabytes several times on its way, a request body once or twice.
 */
export const postToHost: SavePost = async (text, page, seq) => {
  const answer = await fetch(`kestrel://app/save-state?page=${encodeURIComponent(page)}&seq=${seq}`, { method: 'POST', body: text });
  if (!answer.ok) throw new HostRefusal(await answer.text());
};

const INVALID_TEXT = 'Ungültige Nachricht: kein gültiger Text';

/** Whether the text has no lone surrogate, which would silently become U+FFFD in UTF-8. */
const wellFormed = (text: string): boolean => (text as string & { isWellFormed(): boolean }).isWellFormed();

export function createHostBridge(call: HostCall, post: SavePost = postToHost): HostBridge {
  // Saves may overtake each other on their way (a request and a closing page's message): the host
  // keeps the newest of this page load by its number.
  const page = crypto.randomUUID();
  let seq = 0;
  const bridge: HostBridge = {
    async loadState() {
      return asText(await call('load_state'));
    },
    async saveState(text, leaving = false) {
      const numbered = { page, seq: ++seq };
      if (!wellFormed(text)) throw new Error(INVALID_TEXT);
      if (!leaving) {
        try {
          return await post(text, numbered.page, numbered.seq);
        } catch (e) {
          if (e instanceof HostRefusal) throw new Error(e.message);
          // The request did not reach the host at all: the channel carries the save instead.
        }
      }
      await call('save_state', { data: text, ...numbered });
    },
    async dataLocation() {
      return String(await call('data_location'));
    },
    async saveFile(defaultName, text, ext, filterName) {
      const { chooseSavePath } = await import('./host-dialogs');
      const path = await chooseSavePath(call, defaultName, ext, filterName);
      if (path === null) return false;
      await call('write_text_file', { path, content: text });
      return true;
    },
    async saveBinary(defaultName, bytes, ext, filterName) {
      const { chooseSavePath } = await import('./host-dialogs');
      const path = await chooseSavePath(call, defaultName, ext, filterName);
      if (path === null) return false;
      await call('write_binary_file', { path, data: toBase64(bytes) });
      return true;
    },
    async openTextFile(ext, filterName) {
      const { chooseOpenPath } = await import('./host-dialogs');
      const path = await chooseOpenPath(call, ext, filterName);
      if (path === null) return null;
      return asText(await call('read_text_file', { path }));
    },
    async openUrl(url) {
      const { openExternal } = await import('./host-url');
      await openExternal(call, url);
    },
    async keepUnreadableCopy(text, now = Date.now()) {
      const path = besideDataFile(await bridge.dataLocation(), 'unreadable', now);
      await call('write_text_file', { path, content: text });
      return path;
    },
  };
  return bridge;
}

export function createHostSecretStore(call: HostCall): SecretStore {
  return {
    async get(name) {
      return asText(await call('secret_get', { name }));
    },
    async set(name, value) {
      await call('secret_set', { name, value });
    },
    async remove(name) {
      await call('secret_delete', { name });
    },
  };
}

function browserStorage(): KeyValueStorage {
  const storage = globalThis.localStorage;
  if (!storage) throw new Error('Browser-Speicher nicht verfügbar');
  return storage;
}

export function createPreviewBridge(storage: () => KeyValueStorage = browserStorage): HostBridge {
  return {
    async loadState() {
      return storage().getItem(DATA_STORAGE_KEY);
    },
    async saveState(text) {
      storage().setItem(DATA_STORAGE_KEY, text);
    },
    async dataLocation() {
      return PREVIEW_LOCATION;
    },
    async saveFile(defaultName, text, _ext, _filterName) {
      const { download } = await import('./browser-files');
      download(defaultName, text, 'text/plain;charset=utf-8');
      return true;
    },
    async saveBinary(defaultName, bytes, _ext, _filterName, mediaType = 'application/octet-stream') {
      const { download } = await import('./browser-files');
      download(defaultName, bytes, mediaType);
      return true;
    },
    async openTextFile(ext) {
      const { pickTextFile } = await import('./browser-files');
      return pickTextFile(ext);
    },
    async openUrl(url) {
      window.open(url, '_blank', 'noopener,noreferrer');
    },
    async keepUnreadableCopy(text, now = Date.now()) {
      const key = `${DATA_STORAGE_KEY}-unreadable-${now}`;
      storage().setItem(key, text);
      return key;
    },
  };
}

export function createPreviewSecretStore(storage: () => KeyValueStorage = browserStorage): SecretStore {
  return {
    async get(name) {
      return storage().getItem(SECRET_STORAGE_PREFIX + name);
    },
    async set(name, value) {
      storage().setItem(SECRET_STORAGE_PREFIX + name, value);
    },
    async remove(name) {
      storage().removeItem(SECRET_STORAGE_PREFIX + name);
    },
  };
}

const channel: HostChannel | undefined = (globalThis as HostGlobal).webkit?.messageHandlers?.kestrel;

/** Whether this page load runs inside the desktop host; decided once. */
export const isHost: boolean = channel !== undefined;

/** The raw command channel; failures arrive as an Error carrying the host's plain text. */
export const hostCall: HostCall = makeHostCall(channel);

export const hostBridge: HostBridge = isHost ? createHostBridge(hostCall) : createPreviewBridge();

export const secretStore: SecretStore = isHost ? createHostSecretStore(hostCall) : createPreviewSecretStore();
