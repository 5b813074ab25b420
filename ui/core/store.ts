// The application store: the whole document, the device state and the interface's runtime values,
// changed only through the actions below. Actions never change a record or list in place; they
// build new ones for what changes and keep the identity of everything else, so change detection
// (autosave, cloud sync, React selectors) compares identities only.
import { plural } from './plural';
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { bookDueStandingOrders } from '../household/standing-orders';
import { readImportHistory, type ImportRecord } from '../household/statement/records';
import { placeBooking, withBookings } from './booking-order';
import { hostBridge, type HostBridge } from './bridge';
import { backupText, dataFileText, emptyDocument, isPlainObject, normalizeDocument, persistedKeys } from './document';
import { currentMonth, today as localToday } from './format';
import { newId, nowInstant } from './ids';
import { sampleDocument } from './sample-document';
import { DEFAULT_API_URL } from './service-url';
import { syncHooks } from './sync-hooks';
import type {
  Account,
  Asset,
  Category,
  DateText,
  DeviceState,
  Drawing,
  Edition,
  MonthText,
  PensionProfile,
  PersistedDocument,
  Position,
  PositionTx,
  PriceAlert,
  RecurringEntry,
  Settings,
  TaxYear,
  Transaction,
  Watchlist,
} from './types';

export { syncHooks } from './sync-hooks';

export type ToastTone = 'ok' | 'error';

export interface Toast {
  readonly id: string;
  /** German; the page translator shows it in the active language. */
  readonly text: string;
  readonly tone: ToastTone;
}

export interface SyncState {
  readonly state: 'idle' | 'syncing' | 'error';
  readonly message?: string;
}

/** Why the stored document could not be opened; the welcome screen shows `message`. */
export interface LoadError {
  /** The data file's path ("Browser (Vorschaumodus)" in the preview). */
  readonly path: string;
  /** A complete German sentence naming the path, the reason and where the copy went. */
  readonly message: string;
  /** Where the unreadable text was kept, when it could be. */
  readonly copy?: string;
}

/** Fields of a record to save; an `id` of an existing record updates it, anything else inserts. */
export type Fields<T> = { readonly [K in keyof T]?: T[K] | undefined };
export type PositionFields = Omit<Position, 'id' | 'txs'>;

export interface StatementImport {
  readonly id: string;
  readonly fileName: string;
  readonly accountId: string;
  readonly bookings: readonly Fields<Transaction>[];
  /** Settings that travel with the import: the rules kept and the CSV form chosen. */
  readonly settings?: Fields<Settings>;
}
export type PositionEntryFields = Omit<PositionTx, 'id'>;

export interface DocumentActions {
  init(): Promise<void>;
  go(page: string): void;
  setMonth(month: MonthText): void;
  openSecurity(symbol: string): void;
  setDevice(partial: Fields<DeviceState>): void;
  setEdition(edition: Edition): void;
  updateSettings(partial: Fields<Settings>): void;
  toast(text: string, tone?: ToastTone): void;
  dismissToast(id: string): void;
  saveAccount(fields: Fields<Account>): string;
  deleteAccount(id: string): void;
  saveCategory(fields: Fields<Category>): string;
  deleteCategory(id: string): void;
  saveTransaction(fields: Fields<Transaction>): string;
  deleteTransaction(id: string): void;
  /** Adds a statement's bookings in one change and records the import; answers how many were added. */
  importStatement(batch: StatementImport): number;
  /** Removes an import's bookings and its entry in the history. */
  deleteImport(id: string): void;
  saveRecurring(fields: Fields<RecurringEntry>): string;
  deleteRecurring(id: string): void;
  setNote(month: MonthText, text: string): void;
  addWatchlist(name: string): string;
  renameWatchlist(id: string, name: string): void;
  deleteWatchlist(id: string): void;
  toggleWatchSymbol(watchlistId: string, symbol: string): void;
  addPositionTx(position: PositionFields, entry: PositionEntryFields): void;
  deletePositionTx(positionId: string, txId: string): void;
  deletePosition(id: string): void;
  addManualPosition(fields: PositionFields & { readonly txs: readonly PositionTx[] }): string;
  updatePosition(id: string, partial: Fields<Position>): void;
  setDrawings(symbol: string, drawings: readonly Drawing[]): void;
  saveScript(fields: { readonly id?: string; readonly name: string; readonly code: string }): string;
  deleteScript(id: string): void;
  saveAlert(fields: Fields<PriceAlert>): string;
  deleteAlert(id: string): void;
  saveAsset(fields: Fields<Asset>): string;
  deleteAsset(id: string): void;
  updatePension(partial: Fields<PensionProfile>): void;
  updateTaxYear(year: number, partial: Fields<TaxYear>): void;
  startFresh(): void;
  loadDemo(): void;
  /** Replaces the document with a backup; throws "Ungültige Sicherungsdatei" or the parser's error. */
  importData(text: string): void;
  exportData(): string;
  reset(): void;
}

export interface AppState extends PersistedDocument, DocumentActions {
  readonly device: DeviceState;
  readonly loaded: boolean;
  readonly firstRun: boolean;
  readonly loadError?: LoadError;
  readonly sync: SyncState;
  readonly symbol: string;
  readonly page: string;
  readonly month: MonthText;
  readonly toasts: readonly Toast[];
}

export type AppStore = UseBoundStore<StoreApi<AppState>> & {
  /** Runs the pending autosave at once (the window is about to unload). */
  flushAutosave(): void;
};

export interface StoreDeps {
  readonly bridge: Pick<HostBridge, 'loadState' | 'saveState' | 'dataLocation' | 'keepUnreadableCopy'>;
  readonly today: () => DateText;
  readonly sampleDocument: () => PersistedDocument;
  readonly log: (...parts: unknown[]) => void;
  readonly now: () => number;
}

export const TOAST_MS = 3200;
export const AUTOSAVE_MS = 300;

/**
 * Actions the user confirms explicitly: an editor saved, a deletion confirmed, a backup or the
 * sample loaded. They are written at once, not after the debounce, because the program may end
 * right after the user pressed Enter. Bursts of small changes (typing into settings, tax or
 * pension fields, notes, ticking the checklist, drawings) keep the debounce.
 */
export const CONFIRMED_ACTIONS = [
  'saveTransaction',
  'deleteTransaction',
  'importStatement',
  'deleteImport',
  'saveAccount',
  'deleteAccount',
  'saveCategory',
  'deleteCategory',
  'saveRecurring',
  'deleteRecurring',
  'addWatchlist',
  'renameWatchlist',
  'deleteWatchlist',
  'addPositionTx',
  'deletePositionTx',
  'deletePosition',
  'addManualPosition',
  'updatePosition',
  'saveScript',
  'deleteScript',
  'saveAlert',
  'deleteAlert',
  'saveAsset',
  'deleteAsset',
  'startFresh',
  'loadDemo',
  'importData',
  'reset',
] as const satisfies readonly (keyof DocumentActions)[];

export function defaultDevice(): DeviceState {
  return { storage: 'local', apiUrl: DEFAULT_API_URL, cloudVersion: 0, dirty: false };
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** The old record overlaid by the fields; a field given as undefined is removed. */
function merge<T extends object>(base: T, fields: Fields<T>): T {
  const out: Record<string, unknown> = { ...(base as Record<string, unknown>) };
  for (const [k, v] of Object.entries(fields)) {
    if (v === undefined) delete out[k];
    else out[k] = v;
  }
  return out as unknown as T;
}

/** A new record: defaults, then the fields; the identifier is the given one or a fresh one. */
function created<T extends { readonly id: string }>(defaults: Fields<T>, fields: Fields<T>): T {
  const id = fields.id || newId();
  return merge(merge({ id } as T, defaults), { ...fields, id } as Fields<T>);
}

function indexOfId<T extends { readonly id: string }>(list: readonly T[], id: string | undefined): number {
  return id ? list.findIndex((r) => r.id === id) : -1;
}

/** The list without the matching records; the same list when nothing matches. */
function without<T>(list: readonly T[], drop: (r: T) => boolean): readonly T[] {
  const kept = list.filter((r) => !drop(r));
  return kept.length === list.length ? list : kept;
}

/** The list with some records replaced; unchanged records and an unchanged list keep their identity. */
function mapChanged<T>(list: readonly T[], change: (r: T) => T): readonly T[] {
  let changed = false;
  const out = list.map((r) => {
    const next = change(r);
    if (next !== r) changed = true;
    return next;
  });
  return changed ? out : list;
}

function replaceAt<T>(list: readonly T[], index: number, record: T): T[] {
  const out = [...list];
  out[index] = record;
  return out;
}

/** Saves a record: merge into the one with the given id, else insert a new one at the end. */
function upsert<T extends { readonly id: string }>(
  list: readonly T[],
  fields: Fields<T>,
  defaults: () => Fields<T>,
): { list: T[]; id: string } {
  const i = indexOfId(list, fields.id);
  if (i >= 0) return { list: replaceAt(list, i, merge(list[i], fields)), id: list[i].id };
  const record = created<T>(defaults(), fields);
  return { list: [...list, record], id: record.id };
}

/** A booking keeps only the fields that fit its type. */
function fitToType(t: Transaction): Transaction {
  if (t.type === 'transfer' && t.categoryId !== undefined) {
    const { categoryId: _dropped, ...rest } = t;
    return rest;
  }
  if ((t.type === 'income' || t.type === 'expense') && t.toAccountId !== undefined) {
    const { toAccountId: _dropped, ...rest } = t;
    return rest;
  }
  return t;
}

function withoutCategory<T extends { readonly categoryId?: string }>(record: T, id: string): T {
  if (record.categoryId !== id) return record;
  const { categoryId: _dropped, ...rest } = record;
  return rest as T;
}

/** A sentence for the welcome screen about a data file that could not be opened. */
export function loadErrorMessage(path: string, reason: string, copy: string | undefined): string {
  return copy
    ? `Die Datendatei ${path} konnte nicht gelesen werden (${reason}). Eine Kopie liegt unter ${copy}.`
    : `Die Datendatei ${path} konnte nicht gelesen werden (${reason}). Bitte sichern Sie die Datei, bevor Sie neu beginnen.`;
}

export function createAppStore(deps: StoreDeps): AppStore {
  const store = create<AppState>()((set, get) => {
    const toast = (text: string, tone: ToastTone = 'ok') => {
      const id = newId();
      set((s) => ({ toasts: [...s.toasts, { id, text, tone }] }));
      setTimeout(() => set((s) => ({ toasts: without(s.toasts, (t) => t.id === id) })), TOAST_MS);
    };

    const replaceDocument = (doc: PersistedDocument) => {
      const next: Record<string, unknown> = {};
      for (const k of persistedKeys) next[k] = doc[k];
      return next as Partial<AppState>;
    };

    return {
      ...emptyDocument(),
      device: defaultDevice(),
      loaded: false,
      firstRun: false,
      sync: { state: 'idle' },
      symbol: 'NESN.SW',
      page: 'start',
      month: currentMonth(),
      toasts: [],

      async init() {
        const { bridge } = deps;
        let text: string | null = null;
        let failure: string | null = null;
        try {
          text = await bridge.loadState();
        } catch (e) {
          failure = errorText(e);
        }
        let doc: PersistedDocument | null = null;
        let device = defaultDevice();
        if (failure === null && text !== null && text.trim() !== '') {
          try {
            const raw: unknown = JSON.parse(text);
            // A data file that is not a JSON object is not a document of any version.
            if (!isPlainObject(raw)) throw new Error('Kein gültiges Dokument');
            doc = normalizeDocument(raw);
            const stored = isPlainObject(raw.device) ? raw.device : {};
            device = { ...device, ...(stored as Partial<DeviceState>), apiUrl: DEFAULT_API_URL };
          } catch (e) {
            failure = errorText(e);
          }
        }

        if (failure !== null) {
          deps.log('Die gespeicherten Daten konnten nicht geladen werden:', failure);
          let path = '';
          try {
            path = await bridge.dataLocation();
          } catch (e) {
            deps.log(e);
          }
          let copy: string | undefined;
          // The text is kept before anything can overwrite the file; nothing is saved until the
          // user starts fresh, loads the sample or restores a backup.
          if (text) {
            try {
              copy = await bridge.keepUnreadableCopy(text, deps.now());
            } catch (e) {
              deps.log('Kopie der Datendatei fehlgeschlagen:', e);
            }
          }
          set({ loaded: true, firstRun: true, loadError: { path, message: loadErrorMessage(path, failure, copy), ...(copy ? { copy } : {}) } });
          return;
        }
        if (!doc) {
          set({ loaded: true, firstRun: true });
          return;
        }

        const run = bookDueStandingOrders(doc.recurring, deps.today());
        // Loading is no local change: `dirty` keeps its stored value, which already records edits made
        // offline. Only bookings made now are new to the cloud copy.
        const booked = run.bookings.length > 0 && device.storage === 'cloud';
        set({
          ...replaceDocument(doc),
          recurring: run.bookings.length > 0 ? run.recurring : doc.recurring,
          transactions: withBookings(run.bookings, doc.transactions),
          device: booked ? { ...device, dirty: true } : device,
          loaded: true,
          firstRun: false,
        });
        const n = run.bookings.length;
        if (n > 0) toast(plural(n, '{0} Dauerauftrag-Buchung automatisch erfasst', '{0} Dauerauftrag-Buchungen automatisch erfasst'));
      },

      go: (page) => set({ page }),
      setMonth: (month) => set({ month }),
      openSecurity: (symbol) => set({ symbol: symbol.toUpperCase(), page: 'security' }),
      setDevice: (partial) => set((s) => ({ device: merge(s.device, partial) })),
      setEdition(edition) {
        if (get().device.account) {
          toast('Zum Wechseln der Edition bitte zuerst abmelden.', 'error');
          return;
        }
        set((s) => ({ settings: { ...s.settings, edition }, page: 'start' }));
      },
      updateSettings: (partial) => set((s) => ({ settings: merge(s.settings, partial) })),
      toast,
      dismissToast: (id) => set((s) => ({ toasts: without(s.toasts, (t) => t.id === id) })),

      saveAccount(fields) {
        const r = upsert<Account>(get().accounts, fields, () => ({ type: 'checking', initialBalance: 0, createdAt: nowInstant() }));
        set({ accounts: r.list });
        return r.id;
      },
      deleteAccount(id) {
        const touches = (r: { accountId: string; toAccountId?: string }) => r.accountId === id || r.toAccountId === id;
        set((s) => ({
          accounts: without(s.accounts, (a) => a.id === id),
          transactions: without(s.transactions, touches),
          recurring: without(s.recurring, touches),
        }));
      },
      saveCategory(fields) {
        const r = upsert<Category>(get().categories, fields, () => ({ icon: 'tag' }));
        set({ categories: r.list });
        return r.id;
      },
      deleteCategory(id) {
        set((s) => ({
          categories: without(s.categories, (c) => c.id === id),
          transactions: mapChanged(s.transactions, (t) => withoutCategory(t, id)),
          recurring: mapChanged(s.recurring, (r) => withoutCategory(r, id)),
        }));
      },
      saveTransaction(fields) {
        const list = get().transactions;
        const i = indexOfId(list, fields.id);
        if (i >= 0) {
          const booking = fitToType(merge(list[i], fields));
          set({ transactions: placeBooking(list, booking, i, true) });
          return booking.id;
        }
        const booking = fitToType(created<Transaction>({ createdAt: nowInstant() }, fields));
        set({ transactions: placeBooking(list, booking, 0, false) });
        return booking.id;
      },
      deleteTransaction: (id) => set((s) => ({ transactions: without(s.transactions, (t) => t.id === id) })),
      importStatement(batch) {
        const at = nowInstant();
        const added = batch.bookings.map((b) => fitToType(created<Transaction>({ createdAt: at }, { ...b, id: undefined, importId: batch.id })));
        const record: ImportRecord = { id: batch.id, at, fileName: batch.fileName, accountId: batch.accountId, count: added.length };
        set((s) => ({
          transactions: withBookings(added, s.transactions),
          settings: merge(s.settings, { ...batch.settings, importHistory: [record, ...readImportHistory(s.settings.importHistory)] }),
        }));
        return added.length;
      },
      deleteImport(id) {
        set((s) => ({
          transactions: without(s.transactions, (t) => t.importId === id),
          settings: merge(s.settings, { importHistory: readImportHistory(s.settings.importHistory).filter((r) => r.id !== id) }),
        }));
      },

      saveRecurring(fields) {
        const r = upsert<RecurringEntry>(get().recurring, fields, () => ({ active: true, nextDate: fields.startDate }));
        const run = bookDueStandingOrders(r.list, deps.today());
        const n = run.bookings.length;
        if (n === 0) {
          set({ recurring: r.list });
          return r.id;
        }
        set((s) => ({ recurring: run.recurring, transactions: withBookings(run.bookings, s.transactions) }));
        toast(plural(n, '{0} fällige Buchung erfasst', '{0} fällige Buchungen erfasst'));
        return r.id;
      },
      deleteRecurring: (id) => set((s) => ({ recurring: without(s.recurring, (r) => r.id === id) })),

      setNote(month, text) {
        set((s) => {
          const rest = s.notes.filter((n) => n.month !== month);
          return { notes: text !== '' ? [...rest, { month, notes: text }] : rest };
        });
      },

      addWatchlist(name) {
        const list: Watchlist = { id: newId(), name, symbols: [] };
        set((s) => ({ watchlists: [...s.watchlists, list] }));
        return list.id;
      },
      renameWatchlist: (id, name) =>
        set((s) => ({ watchlists: mapChanged(s.watchlists, (w) => (w.id === id ? { ...w, name } : w)) })),
      deleteWatchlist: (id) => set((s) => ({ watchlists: without(s.watchlists, (w) => w.id === id) })),
      toggleWatchSymbol(watchlistId, symbol) {
        set((s) => ({
          watchlists: mapChanged(s.watchlists, (w) => {
            if (w.id !== watchlistId) return w;
            const symbols = w.symbols.includes(symbol) ? w.symbols.filter((x) => x !== symbol) : [...w.symbols, symbol];
            return { ...w, symbols };
          }),
        }));
      },

      addPositionTx(position, entry) {
        const tx: PositionTx = { ...entry, id: newId() };
        set((s) => {
          const i = s.positions.findIndex((p) => p.symbol === position.symbol);
          if (i < 0) {
            const fresh: Position = { ...position, id: newId(), txs: [tx] };
            return { positions: [...s.positions, fresh] };
          }
          const old = s.positions[i];
          // Stable: entries of the same day stay in the order they were recorded.
          const txs = [...old.txs, tx].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
          return { positions: replaceAt(s.positions, i, { ...old, txs }) };
        });
      },
      deletePositionTx(positionId, txId) {
        set((s) => {
          const trimmed = mapChanged(s.positions, (p) =>
            p.id === positionId ? { ...p, txs: p.txs.filter((t) => t.id !== txId) } : p,
          );
          return { positions: without(trimmed, (p) => p.txs.length === 0) };
        });
      },
      deletePosition: (id) => set((s) => ({ positions: without(s.positions, (p) => p.id === id) })),
      addManualPosition(fields) {
        const position: Position = { ...fields, id: newId() };
        set((s) => ({ positions: [...s.positions, position] }));
        return position.id;
      },
      updatePosition: (id, partial) =>
        set((s) => ({ positions: mapChanged(s.positions, (p) => (p.id === id ? merge(p, partial) : p)) })),

      setDrawings: (symbol, drawings) => set((s) => ({ drawings: { ...s.drawings, [symbol]: drawings } })),

      saveScript(fields) {
        const id = fields.id || newId();
        const script = { id, name: fields.name, code: fields.code, updatedAt: nowInstant() };
        set((s) => {
          const i = indexOfId(s.scripts, id);
          return { scripts: i >= 0 ? replaceAt(s.scripts, i, script) : [...s.scripts, script] };
        });
        return id;
      },
      deleteScript: (id) => set((s) => ({ scripts: without(s.scripts, (x) => x.id === id) })),

      saveAlert(fields) {
        const r = upsert<PriceAlert>(get().alerts, fields, () => ({ active: true, createdAt: nowInstant() }));
        set({ alerts: r.list });
        return r.id;
      },
      deleteAlert: (id) => set((s) => ({ alerts: without(s.alerts, (a) => a.id === id) })),

      saveAsset(fields) {
        const r = upsert<Asset>(get().assets, fields, () => ({ date: deps.today() }));
        set({ assets: r.list });
        return r.id;
      },
      deleteAsset: (id) => set((s) => ({ assets: without(s.assets, (a) => a.id === id) })),

      updatePension: (partial) => set((s) => ({ pension: merge(s.pension, partial) })),
      updateTaxYear(year, partial) {
        set((s) => {
          const old = s.taxYears.find((t) => t.year === year) ?? { year, checklist: {}, notes: '' };
          const next = merge(old, partial);
          return { taxYears: [...s.taxYears.filter((t) => t.year !== year), next] };
        });
      },

      startFresh: () => set({ ...replaceDocument(emptyDocument()), firstRun: false, loadError: undefined, page: 'start' }),
      loadDemo: () =>
        set({
          ...replaceDocument(deps.sampleDocument()),
          firstRun: false,
          loadError: undefined,
          page: 'start',
          month: currentMonth(),
        }),
      importData(text) {
        const raw: unknown = JSON.parse(text);
        if (!isPlainObject(raw) || !Array.isArray(raw.accounts) || !Array.isArray(raw.transactions)) {
          throw new Error('Ungültige Sicherungsdatei');
        }
        set({ ...replaceDocument(normalizeDocument(raw)), firstRun: false, loadError: undefined });
      },
      exportData: () => backupText(get()),
      // The edition survives: the empty document's edition would lock a signed-in business user
      // out of the business edition, since the edition cannot be switched while signed in.
      reset: () =>
        set((s) => {
          const doc = emptyDocument();
          return replaceDocument({ ...doc, settings: { ...doc.settings, edition: s.settings.edition } });
        }),
    };
  });

  // ---- Change watch and autosave ----
  let timer: ReturnType<typeof setTimeout> | undefined;
  /** The text of the last save started; forgotten when that save fails, so the next chance retries it. */
  let lastStarted: string | null = null;
  /** One error toast per run of failing saves. */
  let failing = false;

  /** `leaving`: the page is closing and the save must leave at once. */
  function autosave(leaving = false): void {
    const s = store.getState();
    // Before the document is loaded a pending save stays pending: it runs once the store is ready.
    if (!s.loaded || s.firstRun) return;
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    const text = dataFileText(s, s.device);
    if (text === lastStarted) return;
    lastStarted = text;
    let saving: Promise<void>;
    try {
      saving = deps.bridge.saveState(text, leaving);
    } catch (e) {
      saving = Promise.reject(e);
    }
    saving.then(
      () => {
        failing = false;
      },
      (e: unknown) => {
        deps.log('Speichern fehlgeschlagen', e);
        if (lastStarted === text) lastStarted = null;
        if (!failing) {
          failing = true;
          store.getState().toast(`Speichern fehlgeschlagen: ${errorText(e)}`, 'error');
        }
      },
    );
  }

  const writingAtOnce: Record<string, unknown> = {};
  for (const name of CONFIRMED_ACTIONS) {
    const action = store.getState()[name] as (...args: unknown[]) => unknown;
    writingAtOnce[name] = (...args: unknown[]) => {
      const result = action(...args);
      autosave();
      return result;
    };
  }
  store.setState(writingAtOnce as Partial<AppState>);

  store.subscribe((state, prev) => {
    const persisted = persistedKeys.some((k) => state[k] !== prev[k]);
    if (persisted && prev.loaded && !syncHooks.suppress && state.device.storage === 'cloud') {
      if (!state.device.dirty) store.setState({ device: { ...state.device, dirty: true } });
      syncHooks.onLocalChange?.();
    }
    if (persisted || state.device !== prev.device) {
      if (timer !== undefined) clearTimeout(timer);
      timer = setTimeout(() => autosave(), AUTOSAVE_MS);
    }
  });

  return Object.assign(store, { flushAutosave: () => autosave(true) });
}

export const useAppStore: AppStore = createAppStore({
  bridge: hostBridge,
  today: localToday,
  sampleDocument: () => sampleDocument(),
  log: (...parts) => console.error(...parts),
  now: () => Date.now(),
});

if (typeof window !== 'undefined') {
  // A change made just before the window closes is still sent.
  window.addEventListener('beforeunload', () => useAppStore.flushAutosave());
  window.addEventListener('pagehide', () => useAppStore.flushAutosave());
}
