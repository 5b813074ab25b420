// Stand-in for the document model until the core module lands.
import { newId, nowInstant } from './ids';
import type { Category, DeviceState, PersistedDocument } from './types';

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
] as const;

const CATEGORY_ROWS: readonly [string, 'income' | 'expense', string][] = [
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

export function defaultCategories(): Category[] {
  return CATEGORY_ROWS.map(([name, kind, icon]) => ({ id: newId(), name, kind, icon }));
}

export function emptyDocument(): PersistedDocument {
  return {
    version: 3,
    accounts: [],
    categories: defaultCategories(),
    transactions: [],
    recurring: [],
    notes: [],
    watchlists: [{ id: newId(), name: 'Watchlist', symbols: [] }],
    positions: [],
    drawings: {},
    scripts: [],
    alerts: [],
    assets: [],
    pension: { retirementAge: 65, employedWithPk: true },
    taxYears: [],
    settings: { currency: 'CHF', userName: '', edition: 'privat' },
  };
}

export function normalizeDocument(raw: unknown): PersistedDocument {
  const empty = emptyDocument();
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return empty;
  const r = raw as Record<string, unknown>;
  for (const key of ['accounts', 'transactions', 'recurring']) {
    if (r[key] !== undefined && !Array.isArray(r[key])) throw new Error(`${key} ist keine Liste`);
  }
  const list = <T,>(v: unknown, fallback: readonly T[]): readonly T[] => (Array.isArray(v) ? (v as T[]) : fallback);
  const settings = (r.settings && typeof r.settings === 'object' ? r.settings : {}) as Record<string, unknown>;
  return {
    ...empty,
    accounts: list(r.accounts, []).map((a) => ({ createdAt: nowInstant(), ...(a as object) })) as unknown as PersistedDocument['accounts'],
    categories: list(r.categories, []).length ? list(r.categories, empty.categories) : empty.categories,
    transactions: list(r.transactions, []),
    recurring: list(r.recurring, []),
    notes: list(r.notes, []),
    watchlists: list(r.watchlists, []).length ? list(r.watchlists, empty.watchlists) : empty.watchlists,
    positions: list(r.positions, []),
    drawings: (r.drawings && typeof r.drawings === 'object' ? r.drawings : {}) as PersistedDocument['drawings'],
    scripts: list(r.scripts, []),
    alerts: list(r.alerts, []),
    assets: list(r.assets, []),
    pension: { ...empty.pension, ...((r.pension && typeof r.pension === 'object' ? r.pension : {}) as object) },
    taxYears: list(r.taxYears, []),
    settings: {
      ...settings,
      currency: typeof settings.currency === 'string' ? settings.currency : 'CHF',
      userName: typeof settings.userName === 'string' ? settings.userName : '',
      edition: settings.edition === 'business' ? 'business' : 'privat',
    },
  };
}

function pick(doc: PersistedDocument): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const key of persistedKeys) out[key] = doc[key];
  return out;
}

export function dataFileText(doc: PersistedDocument, device: DeviceState): string {
  return JSON.stringify({ ...pick(doc), device });
}

export function backupText(doc: PersistedDocument): string {
  return JSON.stringify(pick(doc), null, 2);
}
