import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dataFileText, normalizeDocument, persistedKeys } from './document';
import { assembleDocument, prepareDocument } from './prepared-document';
import type { DeviceState } from './types';

const DEVICE: DeviceState = { storage: 'cloud', apiUrl: 'x', cloudVersion: 4, dirty: false };

/** A document of an earlier version with the faults normalisation mends. */
function oldDocument(bookings: number) {
  return {
    version: 1,
    accounts: [{ id: 'a1', name: 'Konto «Zürich»', type: 'girokonto', initialBalance: '1200.50', iban: null }, 'kein Konto'],
    transactions: Array.from({ length: bookings }, (_, i) => ({
      id: `t${i}`,
      type: i % 3 === 0 ? 'income' : 'expense',
      date: `2024-0${1 + (i % 9)}-1${i % 10}`,
      accountId: 'a1',
      amount: i % 7 === 0 ? `${i}.25` : -i,
      payee: `Migros – Filiale ${i} ${'🛒'.repeat(i % 3)} ${'x'.repeat(40)}`,
      ...(i % 5 === 0 ? {} : { createdAt: '2024-01-01T08:00:00.000Z' }),
      obsolete: 'weg',
    })),
    recurring: [{ id: 'r1', name: 'Miete', amount: '-1800', startDate: '2024-01-01', frequency: 'fortnightly' }],
    reports: [{ month: '2024-02', notes: 'aus dem Monatsbericht' }, { month: '2024-03', notes: '' }],
    positions: [{ id: 'p1', symbol: 'NESN.SW', txs: [{ id: 'x', date: '2024-01-02', quantity: 3 }] }, { id: 'p2', symbol: 'ohne Einträge' }],
    watchlists: [],
    drawings: { 'NESN.SW': [{ kind: 'line' }] },
    pension: { retirementAge: 64 },
    settings: { baseCurrency: 'EUR', userName: 'Anna', edition: 'Business', theme: 'dark' },
    device: { storage: 'cloud' },
  };
}

/** Normalisation stamps the time and draws identifiers for defaults; both are fixed here. */
let ids = 0;
const fresh = <T>(make: () => T): T => {
  ids = 0;
  return make();
};
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-15T12:00:00.000Z'));
  vi.spyOn(globalThis.crypto, 'randomUUID').mockImplementation(() => `00000000-0000-4000-8000-${String(ids++).padStart(12, '0')}`);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a document prepared on another thread', () => {
  it.each([
    ['a small document in one slice', 3],
    ['a long booking list in many slices', 4000],
  ])('comes back as the very document normalisation gives on this thread, for %s', async (_case, bookings) => {
    const raw = oldDocument(bookings);
    // The worker receives its own copy of the parsed value, as it parses the plaintext itself.
    const prepared = fresh(() => prepareDocument(JSON.parse(JSON.stringify(raw))));
    if (bookings > 1000) expect('slices' in prepared.transactions ? prepared.transactions.slices.length : 0).toBeGreaterThan(5);
    const assembled = await assembleDocument(prepared, async () => {});
    const here = fresh(() => normalizeDocument(raw));
    expect(assembled).toEqual(here);
    expect(Object.keys(assembled)).toEqual([...persistedKeys]);
    // The lists' texts are kept for the next save; what it writes must be what serialising gives.
    expect(dataFileText(assembled, DEVICE)).toBe(dataFileText(here, DEVICE));
  });

  it('saves edits after the swap exactly as serialising the edited document would', async () => {
    const raw = oldDocument(4000);
    const assembled = await assembleDocument(fresh(() => prepareDocument(raw)), async () => {});
    const list = assembled.transactions;
    const edits: [string, typeof list][] = [
      ['one booking changed', list.map((t, i) => (i === 1777 ? { ...t, payee: 'Coop' } : t))],
      ['the first removed', list.slice(1)],
      ['one added in front', [{ ...list[0], id: 'neu' }, ...list]],
      ['a run moved', [...list.slice(2000), ...list.slice(0, 2000)]],
    ];
    for (const [, transactions] of edits) {
      const edited = { ...assembled, transactions };
      expect(dataFileText(edited, DEVICE)).toBe(JSON.stringify({ ...edited, device: DEVICE }));
    }
  });

  it('keeps empty lists and values JSON cannot hold as normalisation leaves them', async () => {
    const raw = { accounts: [], transactions: [], scripts: [{ id: 's', code: 'x', missing: undefined }], taxYears: [] };
    const assembled = await assembleDocument(fresh(() => prepareDocument(raw)), async () => {});
    const here = fresh(() => normalizeDocument(raw));
    expect(assembled).toEqual(JSON.parse(JSON.stringify(here)));
    expect(dataFileText(assembled, DEVICE)).toBe(dataFileText(here, DEVICE));
  });

  it('pauses for the window between slices once the thread has worked for a few milliseconds', async () => {
    let now = 0;
    const pauses: number[] = [];
    const prepared = prepareDocument(oldDocument(4000));
    const assembled = await assembleDocument(
      prepared,
      async () => void pauses.push(now),
      () => (now += 3),
    );
    expect(pauses.length).toBeGreaterThan(3);
    expect(assembled.transactions.map((t) => t.id)).toEqual(Array.from({ length: 4000 }, (_, i) => `t${i}`));
    // The real pause: the next task, for every slice that waits.
    const again = await assembleDocument(prepareDocument(oldDocument(4000)), undefined, () => (now += 3));
    expect(again.transactions).toEqual(assembled.transactions);
  });

  it('fails as normalisation fails for a damaged document', () => {
    expect(() => prepareDocument({ accounts: [], transactions: { t1: {} } })).toThrow('Ungültiges Dokument: „transactions“ ist keine Liste');
  });
});
