// Stand-in for the application store until the core module lands: the actions the shell uses.
import { create } from 'zustand';
import { hostBridge } from './bridge';
import { backupText, dataFileText, emptyDocument, normalizeDocument, persistedKeys } from './document';
import { currentMonth, today } from './format';
import { newId, nowInstant } from './ids';
import { sampleDocument } from './sample-document';
import { DEFAULT_API_URL } from './service-url';
import { bookDueStandingOrders } from '../household/standing-orders';
import type { DeviceState, Edition, PersistedDocument, Settings, Transaction } from './types';

export interface Toast {
  readonly id: string;
  readonly text: string;
  readonly tone: 'ok' | 'error';
}

type Fields<T> = Partial<T> & { id?: string };

export interface AppState extends PersistedDocument {
  device: DeviceState;
  loaded: boolean;
  firstRun: boolean;
  loadError?: string;
  sync: { state: 'idle' | 'syncing' | 'error'; message?: string };
  symbol: string;
  page: string;
  month: string;
  toasts: readonly Toast[];
  init(): Promise<void>;
  go(page: string): void;
  setMonth(month: string): void;
  openSecurity(symbol: string): void;
  setDevice(partial: Partial<DeviceState>): void;
  setEdition(edition: Edition): void;
  updateSettings(partial: Partial<Settings>): void;
  toast(text: string, tone?: 'ok' | 'error'): void;
  saveTransaction(fields: Fields<Transaction>): void;
  deleteTransaction(id: string): void;
  startFresh(): void;
  loadDemo(): void;
  importData(text: string): void;
  exportData(): string;
  reset(): void;
}

const defaultDevice = (): DeviceState => ({ storage: 'local', apiUrl: DEFAULT_API_URL, cloudVersion: 0, dirty: false });

const byBookingOrder = (a: Transaction, b: Transaction) =>
  a.date < b.date ? 1 : a.date > b.date ? -1 : a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0;

export const useAppStore = create<AppState>()((set, get) => ({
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
    let doc: PersistedDocument | null = null;
    let device = defaultDevice();
    try {
      const text = await hostBridge.loadState();
      if (text) {
        const raw = JSON.parse(text) as Record<string, unknown>;
        doc = normalizeDocument(raw);
        device = { ...device, ...((raw.device as object) ?? {}), apiUrl: DEFAULT_API_URL };
      }
    } catch (e) {
      console.error(e);
      set({ loadError: e instanceof Error ? e.message : String(e) });
    }
    if (!doc) {
      set({ loaded: true, firstRun: true });
      return;
    }
    const run = bookDueStandingOrders(doc.recurring, today());
    set({
      ...doc,
      device,
      recurring: run.recurring,
      transactions: [...run.bookings, ...doc.transactions].sort(byBookingOrder),
      loaded: true,
    });
  },
  go: (page) => set({ page }),
  setMonth: (month) => set({ month }),
  openSecurity: (symbol) => set({ symbol: symbol.toUpperCase(), page: 'security' }),
  setDevice: (partial) => set({ device: { ...get().device, ...partial } }),
  setEdition(edition) {
    if (get().device.account) {
      get().toast('Zum Wechseln der Edition bitte zuerst abmelden.', 'error');
      return;
    }
    set({ settings: { ...get().settings, edition }, page: 'start' });
  },
  updateSettings: (partial) => set({ settings: { ...get().settings, ...partial } }),
  toast(text, tone = 'ok') {
    const id = newId();
    set({ toasts: [...get().toasts, { id, text, tone }] });
    setTimeout(() => set({ toasts: get().toasts.filter((t) => t.id !== id) }), 3200);
  },
  saveTransaction(fields) {
    const existing = fields.id ? get().transactions.find((t) => t.id === fields.id) : undefined;
    const list = existing
      ? get().transactions.map((t) => (t.id === existing.id ? ({ ...t, ...fields } as Transaction) : t))
      : [{ createdAt: nowInstant(), ...fields, id: fields.id || newId() } as Transaction, ...get().transactions];
    set({ transactions: [...list].sort(byBookingOrder) });
  },
  deleteTransaction: (id) => set({ transactions: get().transactions.filter((t) => t.id !== id) }),
  startFresh: () => set({ ...emptyDocument(), firstRun: false, page: 'start' }),
  loadDemo: () => set({ ...sampleDocument(), firstRun: false, page: 'start', month: currentMonth() }),
  importData(text) {
    const raw = JSON.parse(text) as Record<string, unknown> | null;
    if (!raw || !Array.isArray(raw.accounts) || !Array.isArray(raw.transactions)) {
      throw new Error('Ungültige Sicherungsdatei');
    }
    set({ ...normalizeDocument(raw), firstRun: false });
  },
  exportData: () => backupText(get()),
  reset: () => {
    const doc = emptyDocument();
    set({ ...doc, settings: { ...doc.settings, edition: get().settings.edition } });
  },
}));

// Autosave: a change of the document or the device is written 300 ms after the last change.
let lastSaved = '';
let timer: ReturnType<typeof setTimeout> | undefined;
function autosave(): void {
  const s = useAppStore.getState();
  if (!s.loaded || s.firstRun) return;
  const text = dataFileText(s, s.device);
  if (text === lastSaved) return;
  lastSaved = text;
  hostBridge.saveState(text).catch((e: unknown) => console.error('Speichern fehlgeschlagen', e));
}
useAppStore.subscribe((state, prev) => {
  const changed = persistedKeys.some((k) => state[k] !== prev[k]) || state.device !== prev.device;
  if (!changed) return;
  clearTimeout(timer);
  timer = setTimeout(autosave, 300);
});
if (typeof window !== 'undefined') window.addEventListener('beforeunload', autosave);
