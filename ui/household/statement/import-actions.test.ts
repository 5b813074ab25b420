import { describe, expect, it } from 'vitest';
import { emptyDocument, normalizeDocument } from '../../core/document';
import { createAppStore } from '../../core/store';
import { readImportHistory } from './records';

function store() {
  const s = createAppStore({
    bridge: {
      loadState: async () => null,
      saveState: async () => {},
      dataLocation: async () => '/tmp/orlan-data.json',
      keepUnreadableCopy: async () => '',
    },
    today: () => '2026-12-14',
    sampleDocument: () => emptyDocument(),
    log: () => {},
    now: () => 1_700_000_000_000,
  });
  s.getState().startFresh();
  s.setState({ loaded: true });
  return s;
}

describe('statement imports in the store', () => {
  it('adds the bookings in one change, records the import and removes it again as a whole', () => {
    const s = store();
    const account = s.getState().saveAccount({ name: 'Privatkonto', type: 'checking', initialBalance: 0 });
    const typed = s.getState().saveTransaction({ type: 'expense', amount: 5, date: '2026-11-01', accountId: account });
    let changes = 0;
    const stop = s.subscribe((next, prev) => {
      if (next.transactions !== prev.transactions) changes++;
    });
    const added = s.getState().importStatement({
      id: 'imp-1',
      fileName: 'auszug.xml',
      accountId: account,
      bookings: [
        { type: 'income', amount: 6450, date: '2026-11-25', accountId: account, payee: 'Muster AG', bankRef: 'REF-1' },
        { type: 'expense', amount: 87.35, date: '2026-11-26', accountId: account, payee: 'Migros', bankRef: 'REF-2' },
      ],
      settings: { importRules: [{ match: 'Migros', categoryId: 'c' }] },
    });
    stop();
    expect([added, changes]).toEqual([2, 1]);
    const t = s.getState().transactions;
    expect(t.map((b) => [b.date, b.importId ?? null])).toEqual([
      ['2026-11-26', 'imp-1'],
      ['2026-11-25', 'imp-1'],
      ['2026-11-01', null],
    ]);
    expect(readImportHistory(s.getState().settings.importHistory)).toEqual([
      { id: 'imp-1', at: expect.any(String), fileName: 'auszug.xml', accountId: account, count: 2 },
    ]);
    expect(s.getState().settings.importRules).toEqual([{ match: 'Migros', categoryId: 'c' }]);

    s.getState().deleteImport('imp-1');
    expect(s.getState().transactions.map((b) => b.id)).toEqual([typed]);
    expect(readImportHistory(s.getState().settings.importHistory)).toEqual([]);
  });

  it('keeps the bank reference, the import and the IBAN through the normaliser', () => {
    const doc = normalizeDocument({
      ...emptyDocument(),
      accounts: [{ id: 'a', name: 'Konto', type: 'checking', initialBalance: 0, iban: 'CH9300762011623852957', createdAt: '2026-01-01T00:00:00.000Z' }],
      transactions: [{ id: 't', type: 'expense', amount: 1, date: '2026-01-02', accountId: 'a', importId: 'i', bankRef: 'R', createdAt: '2026-01-02T00:00:00.000Z' }],
    });
    expect(doc.accounts[0].iban).toBe('CH9300762011623852957');
    expect(doc.transactions[0]).toMatchObject({ importId: 'i', bankRef: 'R' });
  });
});
