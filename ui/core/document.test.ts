import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import {
  backupText,
  dataFileText,
  documentJsonPieces,
  emptyDocument,
  isPlainObject,
  normalizeDocument,
  persistedKeys,
} from './document';
import type { DeviceState, PersistedDocument } from './types';

const LIST_KEYS = ['accounts', 'categories', 'transactions', 'recurring', 'notes', 'watchlists', 'positions', 'scripts', 'alerts', 'assets', 'taxYears'] as const;

/** What every view relies on: lists of objects, plain objects where a record is expected. */
function expectViewSafe(doc: PersistedDocument): void {
  expect(doc.version).toBe(3);
  for (const k of LIST_KEYS) {
    expect(Array.isArray(doc[k]), k).toBe(true);
    for (const el of doc[k]) expect(isPlainObject(el), k).toBe(true);
  }
  for (const k of ['drawings', 'pension', 'settings'] as const) expect(isPlainObject(doc[k]), k).toBe(true);
  for (const p of doc.positions) expect(Array.isArray(p.txs)).toBe(true);
  expect(doc.categories.length).toBeGreaterThan(0);
  expect(doc.watchlists.length).toBeGreaterThan(0);
}

describe('emptyDocument', () => {
  it('holds the defaults and fresh identifiers on every call', () => {
    const a = emptyDocument();
    const b = emptyDocument();
    expect(Object.keys(a)).toEqual([...persistedKeys]);
    expect(a.categories.map((c) => c.name)).toHaveLength(20);
    expect(a.categories[0]).toMatchObject({ name: 'Lohn', kind: 'income', icon: 'briefcase' });
    expect(a.categories[19]).toMatchObject({ name: 'Sonstiges', kind: 'expense', icon: 'ellipsis' });
    expect(a.watchlists[0]).toMatchObject({ name: 'Meine Watchlist', symbols: ['NESN.SW', 'NOVN.SW', 'ROG.SW', 'UBSG.SW', 'AAPL.US', 'NVDA.US', 'VT.US', 'BTC-USD.CC'] });
    expect(a.pension).toEqual({ retirementAge: 65, employedWithPk: true });
    expect(a.settings).toEqual({ currency: 'CHF', userName: '', edition: 'privat' });
    expect(a.categories[0].id).not.toBe(b.categories[0].id);
    expect(a.watchlists[0].id).not.toBe(b.watchlists[0].id);
  });
});

describe('normalizeDocument', () => {
  it.each([
    ['null', null],
    ['a number', 42],
    ['a text', 'orlan'],
    ['a list', [1, 2]],
    ['an empty object', {}],
  ])('turns %s into the empty document', (_label, raw) => {
    const doc = normalizeDocument(raw);
    expect(doc.accounts).toEqual([]);
    expect(doc.categories).toHaveLength(20);
    expect(doc.watchlists[0].name).toBe('Meine Watchlist');
    expect(doc.pension).toEqual({ retirementAge: 65, employedWithPk: true });
    expect(doc.settings).toEqual({ currency: 'CHF', userName: '', edition: 'privat' });
    expect(doc.version).toBe(3);
  });

  it('replaces empty categories and watchlists by the defaults but keeps an empty positions list', () => {
    const doc = normalizeDocument({ categories: [], watchlists: [], positions: [] });
    expect(doc.categories).toHaveLength(20);
    expect(doc.watchlists).toHaveLength(1);
    expect(doc.positions).toEqual([]);
  });

  it('reads documents of earlier versions', () => {
    const doc = normalizeDocument({
      version: 1,
      settings: { baseCurrency: 'EUR', userName: 'Anna', edition: 'Business', theme: 'dark' },
      reports: [
        { month: '2024-03', notes: 'Ferien gebucht', income: 1 },
        { month: '2024-04' },
        { month: '2024-05', notes: '' },
      ],
    });
    expect(doc.version).toBe(3);
    expect(doc.settings).toEqual({ baseCurrency: 'EUR', currency: 'EUR', userName: 'Anna', edition: 'privat', theme: 'dark' });
    expect(doc.notes).toEqual([{ month: '2024-03', notes: 'Ferien gebucht' }]);
  });

  it('rebuilds accounts, bookings and standing orders field by field', () => {
    const doc = normalizeDocument({
      accounts: [
        { id: 'a1', name: 'Depot', type: 'depot', initialBalance: '1200', createdAt: '2024-01-01T00:00:00.000Z', colour: 'red' },
        { id: 'a2', name: 'Bar', type: 'cash', initialBalance: 'viel' },
      ],
      transactions: [{ id: 't1', type: 'gift', amount: '12.5', date: '2024-02-01', accountId: 'a1', extra: 1 }],
      recurring: [
        { id: 'r1', name: 'Miete', type: 'expense', amount: 'x', frequency: 'daily', startDate: '2024-01-31', accountId: 'a1' },
        { id: 'r2', name: 'Lohn', type: 'income', amount: 100, frequency: 'halfyearly', startDate: '2024-01-25', nextDate: '2024-07-25', active: false },
      ],
    });
    expect(doc.accounts[0]).toEqual({ id: 'a1', name: 'Depot', type: 'other', initialBalance: 1200, createdAt: '2024-01-01T00:00:00.000Z' });
    expect(doc.accounts[1]).toMatchObject({ type: 'cash', initialBalance: 0 });
    expect(doc.accounts[1].createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(doc.transactions[0]).toMatchObject({ id: 't1', type: 'gift', amount: 12.5 });
    expect(doc.transactions[0]).not.toHaveProperty('extra');
    expect(doc.recurring[0]).toMatchObject({ amount: 0, frequency: 'monthly', nextDate: '2024-01-31', active: true });
    expect(doc.recurring[1]).toMatchObject({ frequency: 'halfyearly', nextDate: '2024-07-25', active: false });
  });

  it.each(['accounts', 'transactions', 'recurring'])('fails when %s is present but not a list', (key) => {
    expect(() => normalizeDocument({ [key]: { a: 1 } })).toThrow(/keine Liste/);
    expect(() => normalizeDocument({ [key]: null })).toThrow(/keine Liste/);
  });

  it('drops values that would break a view', () => {
    const doc = normalizeDocument({
      accounts: [null, 3, 'x', { id: 'a1', name: 'Konto', type: 'checking' }],
      transactions: [null, [1], { id: 't1', type: 'expense', amount: 5 }],
      categories: [null, 'Lohn'],
      watchlists: [null],
      notes: { '2024-01': 'x' },
      reports: [{ month: '2024-02', notes: 'aus Bericht' }],
      positions: [{ id: 'p1', symbol: 'X' }, { id: 'p2', symbol: 'Y', txs: [] }, null],
      drawings: [],
      pension: null,
      settings: ['CHF'],
      alerts: [null, { id: 'al' }],
      taxYears: 'none',
    });
    expectViewSafe(doc);
    expect(doc.accounts.map((a) => a.id)).toEqual(['a1']);
    expect(doc.transactions.map((t) => t.id)).toEqual(['t1']);
    expect(doc.categories).toHaveLength(20);
    expect(doc.notes).toEqual([{ month: '2024-02', notes: 'aus Bericht' }]);
    expect(doc.positions.map((p) => p.id)).toEqual(['p2']);
    expect(doc.drawings).toEqual({});
    expect(doc.pension).toEqual({ retirementAge: 65, employedWithPk: true });
    expect(doc.settings).toEqual({ currency: 'CHF', userName: '', edition: 'privat' });
    expect(doc.alerts).toEqual([{ id: 'al' }]);
    expect(doc.taxYears).toEqual([]);
  });

  it('keeps unknown kinds, identifiers and references as stored and never touches device', () => {
    const raw = {
      categories: [{ id: 'c1', name: 'Spenden', kind: 'donation' }],
      transactions: [{ id: 't1', type: 'expense', amount: 5, accountId: 'gone', categoryId: 'gone' }],
      pension: { retirementAge: 64, pkBalance: 1000 },
      device: { storage: 'cloud' },
    };
    const doc = normalizeDocument(raw);
    expect(doc.categories).toEqual([{ id: 'c1', name: 'Spenden', kind: 'donation', icon: 'tag' }]);
    expect(doc.transactions[0]).toMatchObject({ accountId: 'gone', categoryId: 'gone' });
    expect(doc.pension).toEqual({ retirementAge: 64, employedWithPk: true, pkBalance: 1000 });
    expect(doc).not.toHaveProperty('device');
    expect(raw.device).toEqual({ storage: 'cloud' });
  });

  const LIST_FIELDS = [...persistedKeys, 'reports', 'baseCurrency'] as const;
  const documentLike = fc.dictionary(
    fc.constantFrom(...LIST_FIELDS),
    fc.oneof(fc.array(fc.oneof(fc.jsonValue(), fc.dictionary(fc.constantFrom('id', 'type', 'amount', 'txs', 'notes', 'month', 'date', 'createdAt', 'frequency', 'nextDate', 'startDate', 'active', 'initialBalance', 'icon'), fc.jsonValue()))), fc.jsonValue()),
  );
  const mustFail = (raw: unknown) =>
    isPlainObject(raw) && ['accounts', 'transactions', 'recurring'].some((k) => raw[k] !== undefined && !Array.isArray(raw[k]));

  it('never fails on any JSON value except a damaged household list, always yields a safe document, and is idempotent', () => {
    fc.assert(
      fc.property(fc.oneof(fc.jsonValue(), documentLike), (raw) => {
        if (mustFail(raw)) {
          expect(() => normalizeDocument(raw)).toThrow();
          return;
        }
        const once = normalizeDocument(raw);
        expectViewSafe(once);
        const device = { storage: 'local', apiUrl: 'x', cloudVersion: 0, dirty: false } as const;
        expect(dataFileText(once, device)).toBe(JSON.stringify({ ...once, device }));
        expect(dataFileText(once, device)).toBe(JSON.stringify({ ...once, device })); // from the remembered texts
        expect(normalizeDocument(once)).toEqual(once);
        expect(normalizeDocument(JSON.parse(JSON.stringify(once)))).toEqual(JSON.parse(JSON.stringify(once)));
      }),
      { numRuns: 300, seed: 20261213 }, // a fixed seed keeps CI repeatable; raise numRuns and drop the seed to explore
    );
  }, 60_000);
});

describe('text layouts', () => {
  const device: DeviceState = { storage: 'local', apiUrl: 'http://127.0.0.1:47821', cloudVersion: 0, dirty: false };

  it('writes exactly what JSON.stringify writes, also for lists with holes and odd values', () => {
    const doc = { ...emptyDocument(), scripts: [undefined, null, 1, 'x', [2], { a: undefined }], drawings: { X: [] } } as unknown as PersistedDocument;
    expect(dataFileText(doc, device)).toBe(JSON.stringify({ ...doc, device }));
  });

  it('writes exactly what JSON.stringify writes while a long list is edited, shortened and reordered', () => {
    let seed = 20261214;
    const random = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 2 ** 32);
    const booking = (i: number) => ({
      id: `t${i}-${Math.floor(random() * 1e9).toString(36)}`,
      type: random() < 0.5 ? 'expense' : 'income',
      amount: Math.round(random() * 1e5) / 100,
      date: `2026-0${1 + (i % 9)}-1${i % 10}`,
      ...(random() < 0.3 ? { note: 'Grüezi “Zürich” – 1’000 \u2028 \\ 😀' } : {}),
    });
    let transactions: unknown[] = Array.from({ length: 1500 }, (_, i) => booking(i));
    let doc = { ...emptyDocument(), transactions } as unknown as PersistedDocument;
    const edits: ((list: unknown[]) => unknown[])[] = [
      (l) => [booking(l.length), ...l], // a new booking in front
      (l) => l.toSpliced(Math.floor(random() * l.length), 1), // one deleted
      (l) => l.with(Math.floor(random() * l.length), { ...(l[0] as object), amount: 1 }), // one replaced
      (l) => {
        const [from, to] = [Math.floor(random() * l.length), Math.floor(random() * l.length)];
        const out = l.filter((_, i) => i !== from);
        out.splice(to, 0, l[from]); // one moved
        return out;
      },
      (l) => l.slice(Math.floor(random() * 50)), // the first few gone
      (l) => [...l.slice(0, 700), null, 7, 'x', ...l.slice(700)], // odd values between records
      (l) => l.filter((t) => typeof t === 'object' && t !== null),
      (l) => [...l].reverse(),
    ];
    for (let step = 0; step < 48; step++) {
      transactions = edits[step % edits.length](transactions);
      doc = { ...doc, transactions } as unknown as PersistedDocument;
      expect(dataFileText(doc, device)).toBe(JSON.stringify({ ...doc, device }));
    }
    expect(documentJsonPieces(doc, device).join('')).toBe(JSON.stringify({ ...doc, device }));
  }, 60_000);

  it('writes the data file on one line with the fifteen keys in order, then device', () => {
    const doc = { ...emptyDocument(), extra: 1 } as PersistedDocument;
    const text = dataFileText(doc, device);
    expect(text).not.toContain('\n');
    expect(Object.keys(JSON.parse(text))).toEqual([...persistedKeys, 'device']);
  });

  it('writes the backup indented by two spaces and without device', () => {
    const text = backupText({ ...emptyDocument(), device } as PersistedDocument);
    expect(text.split('\n')[1]).toBe('  "version": 3,');
    expect(Object.keys(JSON.parse(text))).toEqual([...persistedKeys]);
  });
});
