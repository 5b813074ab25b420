// The persisted document: its empty form, the rules that turn any stored or restored JSON value
// into a complete current document, and the two text layouts it is written in.
import { newId, nowInstant } from './ids';
import type {
  Account,
  AccountType,
  Category,
  DeviceState,
  Frequency,
  MonthNote,
  PensionProfile,
  PersistedDocument,
  Position,
  RecurringEntry,
  Settings,
  Transaction,
  Watchlist,
} from './types';

/** The document's keys in the order in which every export writes them. */
export const persistedKeys = [
  'version',
  'accounts',
  'categories',
  'transactions',
  'recurring',
  'notes',
  'watchlists',
  'positions',
  'drawings',
  'scripts',
  'alerts',
  'assets',
  'pension',
  'taxYears',
  'settings',
] as const satisfies readonly (keyof PersistedDocument)[];

export type PersistedKey = (typeof persistedKeys)[number];

const ACCOUNT_TYPES: readonly AccountType[] = ['checking', 'savings', 'credit', 'cash', 'pension', 'other'];
const FREQUENCIES: readonly Frequency[] = ['weekly', 'monthly', 'quarterly', 'halfyearly', 'yearly'];

const DEFAULT_CATEGORIES: readonly (readonly [string, 'income' | 'expense', string])[] = [
  ['Lohn', 'income', 'briefcase'],
  ['Nebeneinkommen', 'income', 'sparkles'],
  ['Zinsen & Dividenden', 'income', 'trending-up'],
  ['Rückerstattungen', 'income', 'rotate-ccw'],
  ['Sonstige Einnahmen', 'income', 'plus'],
  ['Wohnen', 'expense', 'home'],
  ['Lebensmittel', 'expense', 'shopping-cart'],
  ['Restaurant & Café', 'expense', 'coffee'],
  ['Mobilität', 'expense', 'train'],
  ['Krankenkasse', 'expense', 'heart-pulse'],
  ['Versicherungen', 'expense', 'shield'],
  ['Abos', 'expense', 'tv'],
  ['Telefon & Internet', 'expense', 'wifi'],
  ['Shopping', 'expense', 'shopping-bag'],
  ['Freizeit', 'expense', 'party-popper'],
  ['Ferien', 'expense', 'plane'],
  ['Gesundheit', 'expense', 'pill'],
  ['Steuern', 'expense', 'landmark'],
  ['Geschenke', 'expense', 'gift'],
  ['Sonstiges', 'expense', 'ellipsis'],
];

const DEFAULT_WATCH_SYMBOLS = ['NESN.SW', 'NOVN.SW', 'ROG.SW', 'UBSG.SW', 'AAPL.US', 'NVDA.US', 'VT.US', 'BTC-USD.CC'];

export function defaultCategories(): Category[] {
  return DEFAULT_CATEGORIES.map(([name, kind, icon]) => ({ id: newId(), name, kind, icon }));
}

export function defaultWatchlist(): Watchlist {
  return { id: newId(), name: 'Meine Watchlist', symbols: [...DEFAULT_WATCH_SYMBOLS] };
}

export function defaultPension(): PensionProfile {
  return { retirementAge: 65, employedWithPk: true };
}

export function emptyDocument(): PersistedDocument {
  return {
    version: 3,
    accounts: [],
    categories: defaultCategories(),
    transactions: [],
    recurring: [],
    notes: [],
    watchlists: [defaultWatchlist()],
    positions: [],
    drawings: {},
    scripts: [],
    alerts: [],
    assets: [],
    pension: defaultPension(),
    taxYears: [],
    settings: { currency: 'CHF', userName: '', edition: 'privat' },
  };
}

type Obj = Record<string, unknown>;

/** A plain JSON object: not null, not a list. */
export function isPlainObject(value: unknown): value is Obj {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Copies the named fields that carry a value; absent and null fields stay absent. */
function pick(source: Obj, keys: readonly string[]): Obj {
  const out: Obj = {};
  for (const k of keys) {
    const v = source[k];
    if (v !== undefined && v !== null) out[k] = v;
  }
  return out;
}

function toNumber(value: unknown): number {
  const n = Number(value);
  return Number.isNaN(n) ? 0 : n;
}

function instantOrNow(value: unknown, now: string): unknown {
  return value === undefined || value === null || value === '' ? now : value;
}

/** The stored list under `key`: absent counts as empty, anything else that is not a list is fatal. */
function requiredList(raw: Obj, key: string): Obj[] {
  const value = raw[key];
  if (value === undefined) return [];
  if (!Array.isArray(value)) throw new Error(`Ungültiges Dokument: „${key}“ ist keine Liste`);
  return value.filter(isPlainObject);
}

/** The stored list under `key` when it is one, else empty; elements that are not objects are dropped. */
function optionalList(raw: Obj, key: string): Obj[] {
  const value = raw[key];
  return Array.isArray(value) ? value.filter(isPlainObject) : [];
}

function normalizeAccount(a: Obj, now: string): Account {
  const type = ACCOUNT_TYPES.includes(a.type as AccountType) ? a.type : 'other';
  const out = pick(a, ['id', 'name', 'institution', 'iban', 'archived']);
  return { ...out, type, initialBalance: toNumber(a.initialBalance) || 0, createdAt: instantOrNow(a.createdAt, now) } as unknown as Account;
}

function normalizeCategory(c: Obj): Category {
  return { ...pick(c, ['id', 'name', 'kind']), icon: c.icon === undefined || c.icon === null ? 'tag' : c.icon } as unknown as Category;
}

const TRANSACTION_FIELDS = ['id', 'type', 'date', 'accountId', 'toAccountId', 'categoryId', 'payee', 'note', 'recurringId', 'importId', 'bankRef'];

function normalizeTransaction(t: Obj, now: string): Transaction {
  const out = pick(t, TRANSACTION_FIELDS);
  out.amount = toNumber(t.amount);
  out.createdAt = instantOrNow(t.createdAt, now);
  return out as unknown as Transaction;
}

const RECURRING_FIELDS = ['id', 'name', 'type', 'accountId', 'toAccountId', 'categoryId', 'startDate', 'endDate'];

function normalizeRecurring(r: Obj): RecurringEntry {
  const out = pick(r, RECURRING_FIELDS);
  out.amount = toNumber(r.amount);
  out.frequency = FREQUENCIES.includes(r.frequency as Frequency) ? r.frequency : 'monthly';
  const next = r.nextDate === undefined || r.nextDate === null ? r.startDate : r.nextDate;
  if (next !== undefined && next !== null) out.nextDate = next;
  out.active = r.active !== false;
  return out as unknown as RecurringEntry;
}

function normalizeNotes(raw: Obj): MonthNote[] {
  if (Array.isArray(raw.notes)) return raw.notes.filter(isPlainObject) as unknown as MonthNote[];
  // Earlier documents kept the month notes inside a list of month reports.
  return optionalList(raw, 'reports')
    .filter((r) => typeof r.notes === 'string' && r.notes !== '')
    .map((r) => ({ month: r.month, notes: r.notes }) as MonthNote);
}

function normalizeSettings(stored: unknown): Settings {
  const s = isPlainObject(stored) ? stored : {};
  const text = (v: unknown) => (typeof v === 'string' && v !== '' ? v : undefined);
  return {
    ...s,
    currency: text(s.currency) ?? text(s.baseCurrency) ?? 'CHF',
    userName: typeof s.userName === 'string' ? s.userName : '',
    edition: s.edition === 'business' ? 'business' : 'privat',
  };
}

/**
 * Turns any parsed JSON value into a complete current document. Fails only when one of the lists
 * the household cannot do without (`accounts`, `transactions`, `recurring`) is present but not a
 * list: such a document is damaged, not merely old. Never reads or writes `device`.
 */
export function normalizeDocument(raw: unknown): PersistedDocument {
  const empty = emptyDocument();
  if (!isPlainObject(raw)) return empty;
  const now = nowInstant();

  const accounts = requiredList(raw, 'accounts').map((a) => normalizeAccount(a, now));
  const transactions = requiredList(raw, 'transactions').map((t) => normalizeTransaction(t, now));
  const recurring = requiredList(raw, 'recurring').map(normalizeRecurring);
  const categories = optionalList(raw, 'categories').map(normalizeCategory);
  const watchlists = optionalList(raw, 'watchlists') as unknown as Watchlist[];
  const positions = optionalList(raw, 'positions').filter((p) => Array.isArray(p.txs)) as unknown as Position[];

  return {
    version: 3,
    accounts,
    categories: categories.length > 0 ? categories : empty.categories,
    transactions,
    recurring,
    notes: normalizeNotes(raw),
    watchlists: watchlists.length > 0 ? watchlists : empty.watchlists,
    positions,
    drawings: isPlainObject(raw.drawings) ? (raw.drawings as PersistedDocument['drawings']) : {},
    scripts: optionalList(raw, 'scripts') as unknown as PersistedDocument['scripts'],
    alerts: optionalList(raw, 'alerts') as unknown as PersistedDocument['alerts'],
    assets: optionalList(raw, 'assets') as unknown as PersistedDocument['assets'],
    pension: isPlainObject(raw.pension) ? ({ ...defaultPension(), ...raw.pension } as PensionProfile) : empty.pension,
    taxYears: optionalList(raw, 'taxYears') as unknown as PersistedDocument['taxYears'],
    settings: normalizeSettings(raw.settings),
  };
}

/** The fifteen document keys of `source`, in export order. */
export function persistedPart(source: PersistedDocument): PersistedDocument {
  const out: Record<string, unknown> = {};
  for (const k of persistedKeys) out[k] = source[k];
  return out as unknown as PersistedDocument;
}

// The autosave writes the whole document after every change. Records and lists are never changed
// in place, so the JSON text of each one is remembered by identity and only what is new is
// serialised again; the result is exactly the text JSON.stringify would give.
//
// A long list (100'000 bookings) is also remembered in runs of records whose texts are already
// joined. Where a run ends is decided by the text of its last record alone, never by its position,
// so a booking added, changed or removed makes only the run around it new; every other run is
// found again by its first record and reused after a check of the identities it holds.
const recordJson = new WeakMap<object, string>();
const listPieces = new WeakMap<object, readonly string[]>();
const runFrom = new WeakMap<object, { readonly items: readonly unknown[]; readonly text: string }>();
/** About one record in this many ends a run; a run never holds more than `RUN_MAX`. */
const RUN_SPREAD = 256;
export const RUN_MAX = 4 * RUN_SPREAD;

const isRecord = (value: unknown): value is object =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function elementJson(value: unknown): string {
  if (isRecord(value)) {
    let text = recordJson.get(value);
    if (text === undefined) {
      text = JSON.stringify(value);
      recordJson.set(value, text);
    }
    return text;
  }
  // Inside a list, values JSON cannot hold are written as null.
  return JSON.stringify(value) ?? 'null';
}

/**
 * Whether a run ends after the record with this text: a hash of its start (where the id is) and
 * length. Lists prepared elsewhere are cut by the same rule, so their runs are found again here.
 */
export function endsRun(text: string): boolean {
  let h = text.length | 0;
  for (let i = 0, n = Math.min(text.length, 48); i < n; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619);
  return (h >>> 0) % RUN_SPREAD === 0;
}

function holdsAt(list: readonly unknown[], at: number, items: readonly unknown[]): boolean {
  if (at + items.length > list.length) return false;
  for (let k = 0; k < items.length; k++) if (list[at + k] !== items[k]) return false;
  return true;
}

/** The list's JSON text as pieces: "[", the runs' texts with commas between them, "]". */
function listJsonPieces(list: readonly unknown[]): readonly string[] {
  let pieces = listPieces.get(list);
  if (pieces !== undefined) return pieces;
  const out = ['['];
  for (let i = 0; i < list.length; ) {
    if (i > 0) out.push(',');
    const first = list[i];
    const known = isRecord(first) ? runFrom.get(first) : undefined;
    if (known !== undefined && holdsAt(list, i, known.items)) {
      out.push(known.text);
      i += known.items.length;
      continue;
    }
    const start = i;
    const texts: string[] = [];
    while (i < list.length) {
      const text = elementJson(list[i++]);
      texts.push(text);
      if (endsRun(text) || texts.length >= RUN_MAX) break;
    }
    const text = texts.join(',');
    if (isRecord(first)) runFrom.set(first, { items: list.slice(start, i), text });
    out.push(text);
  }
  out.push(']');
  pieces = out;
  listPieces.set(list, pieces);
  return pieces;
}

/** Some consecutive elements of a list and their JSON texts joined by commas. */
export interface ListRun {
  readonly items: readonly unknown[];
  readonly text: string;
}

/**
 * Remembers the JSON text of a list built, run after run, from texts made elsewhere (a document
 * prepared off the interface thread), so the next save does not serialise it again. The text is
 * joined only when a save needs it.
 */
export function rememberListRuns(list: readonly unknown[], runs: readonly ListRun[]): void {
  const pieces = ['['];
  for (const [i, run] of runs.entries()) {
    if (i > 0) pieces.push(',');
    pieces.push(run.text);
    const first = run.items[0];
    if (isRecord(first)) runFrom.set(first, run);
  }
  pieces.push(']');
  listPieces.set(list, pieces);
}

/**
 * The compact JSON text of the fifteen document keys, followed by the device state when given, as
 * pieces whose concatenation is that text: a caller that encodes them one by one never builds the
 * whole text of a large document.
 */
export function documentJsonPieces(doc: PersistedDocument, device?: DeviceState): string[] {
  const pieces: string[] = ['{'];
  const add = (key: string, value: unknown) => {
    const head = `${pieces.length > 1 ? ',' : ''}${JSON.stringify(key)}:`;
    if (Array.isArray(value)) {
      pieces.push(head);
      for (const piece of listJsonPieces(value)) pieces.push(piece);
      return;
    }
    const text = JSON.stringify(value);
    if (text !== undefined) pieces.push(head, text);
  };
  for (const k of persistedKeys) add(k, doc[k]);
  if (device) add('device', device);
  pieces.push('}');
  return pieces;
}

/** The data file: the document followed by the device state, on one line. */
export function dataFileText(doc: PersistedDocument, device: DeviceState): string {
  return documentJsonPieces(doc, device).join('');
}

/** The backup file: the document without the device state, indented by two spaces. */
export function backupText(doc: PersistedDocument): string {
  return JSON.stringify(persistedPart(doc), null, 2);
}
