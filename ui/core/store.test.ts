import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import fc from 'fast-check';
import { sortBookings } from './booking-order';
import { emptyDocument, persistedKeys } from './document';
import { createAppStore, type AppState, type AppStore } from './store';
import { syncHooks } from './sync-hooks';
import type { PersistedDocument, Transaction } from './types';

const TODAY = '2026-03-15';
const DATA_PATH = '/home/anna/.local/share/ch.kestrel/orlan-data.json';

interface FakeBridge {
  stored: string | null;
  loadFailure?: Error;
  saveFailure?: Error;
  saves: string[];
  /** For each save, whether it was sent as the page closed. */
  leaving: boolean[];
  copies: { text: string; path: string }[];
}

function setup(bridgeState: Partial<FakeBridge> = {}) {
  const b: FakeBridge = { stored: null, saves: [], leaving: [], copies: [], ...bridgeState };
  const logs: unknown[][] = [];
  const store = createAppStore({
    bridge: {
      async loadState() {
        if (b.loadFailure) throw b.loadFailure;
        return b.stored;
      },
      saveState(text, leaving) {
        b.saves.push(text);
        b.leaving.push(leaving === true);
        return b.saveFailure ? Promise.reject(b.saveFailure) : Promise.resolve();
      },
      async dataLocation() {
        return DATA_PATH;
      },
      async keepUnreadableCopy(text, now) {
        const path = DATA_PATH.replace('orlan-data.json', `orlan-data.unreadable-${now}.json`);
        b.copies.push({ text, path });
        return path;
      },
    },
    today: () => TODAY,
    sampleDocument: () => ({ ...emptyDocument(), settings: { currency: 'CHF', userName: 'Beispiel', edition: 'privat' } }),
    log: (...parts) => logs.push(parts),
    now: () => 1_700_000_000_000,
  });
  return { store, bridge: b, logs, s: () => store.getState() };
}

/** A loaded store with an ordinary household, as after "Loslegen". */
function started() {
  const ctx = setup();
  ctx.s().startFresh();
  useLoaded(ctx.store);
  return ctx;
}

function useLoaded(store: AppStore) {
  store.setState({ loaded: true });
}

const tx = (id: string, date: string, createdAt: string, extra: Partial<Transaction> = {}): Transaction => ({
  id,
  type: 'expense',
  amount: 10,
  date,
  accountId: 'a1',
  createdAt,
  ...extra,
});

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2026-03-15T10:00:00.000Z') });
  syncHooks.suppress = false;
  syncHooks.onLocalChange = undefined;
});
afterEach(() => {
  vi.useRealTimers();
});

describe('bookings', () => {
  it('inserts without id and updates only the record with the given id', () => {
    const { s } = started();
    const first = s().saveTransaction({ type: 'expense', amount: 5, date: '2026-03-01', accountId: 'a1' });
    const second = s().saveTransaction({ type: 'expense', amount: 5, date: '2026-03-01', accountId: 'a1', id: '' });
    expect(first).not.toBe(second);
    expect(s().transactions).toHaveLength(2);
    const before = s().transactions.find((t) => t.id === second);
    s().saveTransaction({ id: first, amount: 7 });
    expect(s().transactions.find((t) => t.id === first)!.amount).toBe(7);
    expect(s().transactions.find((t) => t.id === second)).toBe(before);
    s().saveTransaction({ id: 'given', type: 'income', amount: 1, date: '2026-01-01', accountId: 'a1' });
    expect(s().transactions.map((t) => t.id)).toContain('given');
  });

  it('clears the field that does not fit the new type', () => {
    const { s } = started();
    const id = s().saveTransaction({ type: 'expense', amount: 5, date: '2026-03-01', accountId: 'a1', categoryId: 'c1' });
    s().saveTransaction({ id, type: 'transfer', toAccountId: 'a2' });
    expect(s().transactions[0]).not.toHaveProperty('categoryId');
    expect(s().transactions[0].toAccountId).toBe('a2');
    s().saveTransaction({ id, type: 'expense', categoryId: 'c2' });
    expect(s().transactions[0]).not.toHaveProperty('toAccountId');
    expect(s().transactions[0].categoryId).toBe('c2');
    s().saveTransaction({ id, type: 'income', toAccountId: 'a3' });
    expect(s().transactions[0]).not.toHaveProperty('toAccountId');
  });

  it('keeps booking order: date, then creation, newest first; a new booking goes first among equals', () => {
    const { s, store } = started();
    store.setState({
      transactions: [tx('b', '2026-03-02', '2026-03-02T08:00:00.000Z'), tx('c', '2026-03-01', '2026-03-03T08:00:00.000Z')],
    });
    s().saveTransaction(tx('a', '2026-03-02', '2026-03-02T09:00:00.000Z'));
    s().saveTransaction(tx('d', '2026-03-01', '2026-03-03T08:00:00.000Z'));
    s().saveTransaction(tx('e', '2026-02-01', '2026-01-01T00:00:00.000Z'));
    expect(s().transactions.map((t) => t.id)).toEqual(['a', 'b', 'd', 'c', 'e']);
    s().saveTransaction({ id: 'e', date: '2026-04-01' });
    expect(s().transactions.map((t) => t.id)).toEqual(['e', 'a', 'b', 'd', 'c']);
  });

  it('orders every sequence of saves exactly like a full stable re-sort would', () => {
    const date = fc.constantFrom('2026-01-01', '2026-01-02', '2026-01-03');
    const created = fc.constantFrom('2026-01-01T00:00:00.000Z', '2026-01-02T00:00:00.000Z');
    const step = fc.record({ target: fc.nat(12), date, created, update: fc.boolean() });
    const start = fc.array(fc.record({ date, created }), { maxLength: 8 });
    fc.assert(
      fc.property(start, fc.array(step, { maxLength: 12 }), (initial, steps) => {
        const { s, store } = started();
        // Possibly unsorted, as a restored backup may be.
        let expected: Transaction[] = initial.map((r, i) => tx(`i${i}`, r.date, r.created));
        store.setState({ transactions: expected });
        steps.forEach((st, n) => {
          const list = s().transactions;
          if (st.update && list.length > 0) {
            const target = list[st.target % list.length];
            s().saveTransaction({ id: target.id, date: st.date });
            expected = sortBookings(expected.map((t) => (t.id === target.id ? { ...t, date: st.date } : t)));
          } else {
            const fresh = tx(`n${n}`, st.date, st.created);
            s().saveTransaction(fresh);
            expected = sortBookings([fresh, ...expected]);
          }
          expect(s().transactions.map((t) => t.id)).toEqual(expected.map((t) => t.id));
        });
      }),
      { numRuns: 150 },
    );
  }, 60_000);
});

describe('cascades and identities', () => {
  function household() {
    const ctx = started();
    ctx.store.setState({
      accounts: [
        { id: 'a1', name: 'Lohnkonto', type: 'checking', initialBalance: 0, createdAt: '2026-01-01T00:00:00.000Z' },
        { id: 'a2', name: 'Sparen', type: 'savings', initialBalance: 0, createdAt: '2026-01-01T00:00:00.000Z' },
        { id: 'a3', name: 'Bar', type: 'cash', initialBalance: 0, createdAt: '2026-01-01T00:00:00.000Z' },
      ],
      transactions: [
        tx('t1', '2026-03-03', 'x', { accountId: 'a1', categoryId: 'c1' }),
        tx('t2', '2026-03-02', 'x', { type: 'transfer', accountId: 'a3', toAccountId: 'a2' }),
        tx('t3', '2026-03-01', 'x', { accountId: 'a2', categoryId: 'c2' }),
      ],
      recurring: [
        { id: 'r1', name: 'Sparen', type: 'transfer', amount: 1, accountId: 'a1', toAccountId: 'a2', frequency: 'monthly', startDate: '2027-01-01', nextDate: '2027-01-01', active: true },
        { id: 'r2', name: 'Miete', type: 'expense', amount: 1, accountId: 'a1', categoryId: 'c1', frequency: 'monthly', startDate: '2027-01-01', nextDate: '2027-01-01', active: true },
      ],
    });
    return ctx;
  }

  it('deleting an account removes its bookings in both directions and its standing orders', () => {
    const { s } = household();
    s().deleteAccount('a2');
    expect(s().accounts.map((a) => a.id)).toEqual(['a1', 'a3']);
    expect(s().transactions.map((t) => t.id)).toEqual(['t1']);
    expect(s().recurring.map((r) => r.id)).toEqual(['r2']);
  });

  it('deleting a category removes the reference from bookings and standing orders only', () => {
    const { s } = household();
    const [t1, t2, t3] = s().transactions;
    s().deleteCategory('c1');
    expect(s().transactions[0]).not.toHaveProperty('categoryId');
    expect(s().transactions[1]).toBe(t2);
    expect(s().transactions[2]).toBe(t3);
    expect(s().transactions[0]).not.toBe(t1);
    expect(s().recurring[1]).not.toHaveProperty('categoryId');
    const recurringBefore = s().recurring;
    s().deleteCategory('nothing-uses-this');
    expect(s().recurring).toBe(recurringBefore);
  });

  type Run = (st: AppState) => unknown;
  it.each<[string, Run, string[]]>([
    ['saveTransaction', (st) => st.saveTransaction({ type: 'expense', amount: 1, date: TODAY, accountId: 'a1' }), ['transactions']],
    ['deleteTransaction', (st) => st.deleteTransaction('t1'), ['transactions']],
    ['deleteAccount', (st) => st.deleteAccount('a3'), ['accounts', 'transactions']],
    ['saveAccount', (st) => st.saveAccount({ name: 'Neu' }), ['accounts']],
    ['saveCategory', (st) => st.saveCategory({ name: 'Neu', kind: 'expense' }), ['categories']],
    ['setNote', (st) => st.setNote('2026-03', 'Notiz'), ['notes']],
    ['addWatchlist', (st) => st.addWatchlist('Tech'), ['watchlists']],
    ['setDrawings', (st) => st.setDrawings('NESN.SW', []), ['drawings']],
    ['saveScript', (st) => st.saveScript({ name: 'RSI', code: 'plot(rsi(close, 14))' }), ['scripts']],
    ['saveAlert', (st) => st.saveAlert({ symbol: 'NESN.SW', name: 'Nestlé', condition: 'above', value: 100 }), ['alerts']],
    ['saveAsset', (st) => st.saveAsset({ name: 'Haus', kind: 'realestate', value: 1 }), ['assets']],
    ['updatePension', (st) => st.updatePension({ birthYear: 1980 }), ['pension']],
    ['updateTaxYear', (st) => st.updateTaxYear(2025, { notes: 'x' }), ['taxYears']],
    ['updateSettings', (st) => st.updateSettings({ userName: 'Anna' }), ['settings']],
    ['addPositionTx', (st) => st.addPositionTx({ symbol: 'X', name: 'X', type: 'ETF', currency: 'CHF' }, { date: TODAY, type: 'buy', quantity: 1, price: 1, fee: 0 }), ['positions']],
    ['go', (st) => st.go('transactions'), []],
  ])('%s changes only %j of the document', (_name, run, changed) => {
    const { s } = household();
    const before = s();
    run(before);
    const after = s();
    for (const k of persistedKeys) {
      if (changed.includes(k)) expect(after[k], k).not.toBe(before[k]);
      else expect(after[k], k).toBe(before[k]);
    }
    expect(after.device).toBe(before.device);
  });
});

describe('other actions', () => {
  it('removes a position with its last entry and keeps entries sorted by date', () => {
    const { s } = started();
    const pos = { symbol: 'NESN.SW', name: 'Nestlé', type: 'Common Stock', currency: 'CHF' };
    s().addPositionTx(pos, { date: '2026-02-01', type: 'buy', quantity: 10, price: 90, fee: 5 });
    s().addPositionTx(pos, { date: '2026-01-01', type: 'buy', quantity: 5, price: 95, fee: 5 });
    s().addPositionTx(pos, { date: '2026-02-01', type: 'sell', quantity: 2, price: 99, fee: 5 });
    const [position] = s().positions;
    expect(s().positions).toHaveLength(1);
    expect(position.txs.map((t) => `${t.date} ${t.type}`)).toEqual(['2026-01-01 buy', '2026-02-01 buy', '2026-02-01 sell']);
    for (const t of position.txs) s().deletePositionTx(position.id, t.id);
    expect(s().positions).toEqual([]);
  });

  it('keeps one note per month, moved to the end, and removes it with an empty text', () => {
    const { s } = started();
    s().setNote('2026-01', 'eins');
    s().setNote('2026-02', 'zwei');
    s().setNote('2026-01', 'neu');
    expect(s().notes).toEqual([{ month: '2026-02', notes: 'zwei' }, { month: '2026-01', notes: 'neu' }]);
    s().setNote('2026-02', '');
    expect(s().notes).toEqual([{ month: '2026-01', notes: 'neu' }]);
  });

  it('creates a tax year with an empty checklist and moves an updated one to the end', () => {
    const { s } = started();
    s().updateTaxYear(2024, { pillar3a: 7056 });
    s().updateTaxYear(2025, { notes: 'offen' });
    s().updateTaxYear(2024, { checklist: { lohnausweis: true } });
    expect(s().taxYears).toEqual([
      { year: 2025, checklist: {}, notes: 'offen' },
      { year: 2024, checklist: { lohnausweis: true }, notes: '', pillar3a: 7056 },
    ]);
  });

  it('books due executions of a saved standing order and tells how many', () => {
    const { s } = started();
    s().saveRecurring({ name: 'Miete', type: 'expense', amount: 1800, accountId: 'a1', frequency: 'monthly', startDate: '2026-01-31' });
    expect(s().recurring[0]).toMatchObject({ nextDate: '2026-03-31', active: true });
    expect(s().transactions.map((t) => t.date)).toEqual(['2026-02-28', '2026-01-31']);
    expect(s().toasts.map((t) => t.text)).toEqual(['2 fällige Buchungen erfasst']);
    s().saveRecurring({ name: 'Später', type: 'income', amount: 1, accountId: 'a1', frequency: 'yearly', startDate: '2027-01-01' });
    expect(s().transactions).toHaveLength(2);
    expect(s().toasts).toHaveLength(1);
  });

  it('refuses to switch the edition while signed in', () => {
    const { s } = started();
    s().go('portfolio');
    s().setDevice({ account: { email: 'anna@example.org' } });
    s().setEdition('business');
    expect(s().settings.edition).toBe('privat');
    expect(s().page).toBe('portfolio');
    expect(s().toasts[0]).toMatchObject({ text: 'Zum Wechseln der Edition bitte zuerst abmelden.', tone: 'error' });
    s().setDevice({ account: undefined });
    s().setEdition('business');
    expect(s().settings.edition).toBe('business');
    expect(s().page).toBe('start');
  });

  it('imports a backup but refuses one without lists, leaving everything as it was', () => {
    const { s } = started();
    s().go('settings');
    s().setMonth('2025-11');
    const before = s();
    expect(() => s().importData(JSON.stringify({ accounts: {}, transactions: [] }))).toThrow('Ungültige Sicherungsdatei');
    expect(() => s().importData('{"accounts": [')).toThrow(SyntaxError);
    expect(s()).toBe(before);
    const backup = { ...emptyDocument(), accounts: [{ id: 'a9', name: 'Alt', type: 'savings', initialBalance: 5, createdAt: 'x' }] };
    s().importData(JSON.stringify(backup));
    expect(s().accounts.map((a) => a.id)).toEqual(['a9']);
    expect(s()).toMatchObject({ page: 'settings', month: '2025-11', firstRun: false });
    expect(s().device).toBe(before.device);
    expect(JSON.parse(s().exportData())).toEqual(JSON.parse(JSON.stringify({ ...backup })));
  });

  it('shows each toast for 3.2 s, independently', () => {
    const { s } = started();
    s().toast('eins');
    vi.advanceTimersByTime(1000);
    s().toast('zwei', 'error');
    vi.advanceTimersByTime(2199);
    expect(s().toasts.map((t) => t.text)).toEqual(['eins', 'zwei']);
    vi.advanceTimersByTime(1);
    expect(s().toasts.map((t) => t.text)).toEqual(['zwei']);
    vi.advanceTimersByTime(1000);
    expect(s().toasts).toEqual([]);
  });
});

describe('init', () => {
  const doc = (extra: Partial<PersistedDocument> = {}) => ({ ...emptyDocument(), ...extra });

  it('loads the stored document, resets the service address, books due standing orders and saves again', async () => {
    const stored = {
      ...doc({
        transactions: [tx('old', '2026-01-10', '2026-01-10T00:00:00.000Z'), tx('new', '2026-03-01', '2026-03-01T00:00:00.000Z')],
        recurring: [{ id: 'r', name: 'Lohn', type: 'income', amount: 5000, accountId: 'a1', frequency: 'monthly', startDate: '2026-02-25', nextDate: '2026-02-25', active: true }],
      }),
      device: { storage: 'local', apiUrl: 'http://elsewhere.example', cloudVersion: 4, dirty: false },
    };
    const { s, bridge } = setup({ stored: JSON.stringify(stored) });
    await s().init();
    expect(s()).toMatchObject({ loaded: true, firstRun: false });
    expect(s().device.apiUrl).not.toBe('http://elsewhere.example');
    expect(s().device.cloudVersion).toBe(4);
    expect(s().transactions.map((t) => t.date)).toEqual(['2026-03-01', '2026-02-25', '2026-01-10']);
    expect(s().recurring[0].nextDate).toBe('2026-03-25');
    expect(s().toasts.map((t) => t.text)).toEqual(['1 Dauerauftrag-Buchung automatisch erfasst']);
    expect(bridge.saves).toEqual([]);
    await vi.advanceTimersByTimeAsync(300);
    expect(bridge.saves).toHaveLength(1);
    expect(JSON.parse(bridge.saves[0]).transactions).toHaveLength(3);
  });

  it.each([
    ['no data file', null],
    ['an empty data file', ''],
    ['a data file of blanks', ' \n'],
  ])('treats %s as a first run and saves nothing', async (_label, stored) => {
    const { s, bridge } = setup({ stored });
    await s().init();
    expect(s()).toMatchObject({ loaded: true, firstRun: true });
    expect(s().loadError).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1000);
    expect(bridge.saves).toEqual([]);
  });

  it.each([
    ['text that is not JSON', '{"accounts": [{"id": "a1"'],
    ['a document whose bookings are not a list', '{"accounts": [], "transactions": {"t1": {}}}'],
    ['JSON that is no document', '[1, 2, 3]'],
  ])('keeps a copy of %s, says so with the path, and saves nothing until the user chooses', async (_label, stored) => {
    const { s, bridge, logs } = setup({ stored });
    await s().init();
    expect(bridge.copies).toEqual([{ text: stored, path: '/home/anna/.local/share/ch.kestrel/orlan-data.unreadable-1700000000000.json' }]);
    expect(s()).toMatchObject({ loaded: true, firstRun: true });
    expect(s().loadError).toMatchObject({ path: DATA_PATH, copy: bridge.copies[0].path });
    expect(s().loadError!.message).toContain(DATA_PATH);
    expect(s().loadError!.message).toContain(bridge.copies[0].path);
    expect(logs.length).toBeGreaterThan(0);
    await vi.advanceTimersByTimeAsync(1000);
    expect(bridge.saves).toEqual([]);
    s().startFresh();
    expect(s().loadError).toBeUndefined();
    await vi.advanceTimersByTimeAsync(300);
    expect(bridge.saves).toHaveLength(1);
  });

  it('says so with the path when the data file cannot be read at all', async () => {
    const { s, bridge } = setup({ loadFailure: new Error('invalid UTF-8') });
    await s().init();
    expect(bridge.copies).toEqual([]);
    expect(s()).toMatchObject({ loaded: true, firstRun: true });
    expect(s().loadError!.message).toBe(
      `Die Datendatei ${DATA_PATH} konnte nicht gelesen werden (invalid UTF-8). Bitte sichern Sie die Datei, bevor Sie neu beginnen.`,
    );
  });
});

describe('autosave', () => {
  it('saves once, 300 ms after the last change of a burst, and skips an unchanged text', async () => {
    const { s, bridge } = started();
    await vi.advanceTimersByTimeAsync(300);
    bridge.saves.length = 0;
    s().updateSettings({ userName: 'A' });
    await vi.advanceTimersByTimeAsync(200);
    s().updateSettings({ userName: 'An' });
    await vi.advanceTimersByTimeAsync(200);
    s().updateSettings({ userName: 'Anna' });
    await vi.advanceTimersByTimeAsync(299);
    expect(bridge.saves).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(bridge.saves).toHaveLength(1);
    expect(JSON.parse(bridge.saves[0]).settings.userName).toBe('Anna');
    expect(Object.keys(JSON.parse(bridge.saves[0]))).toEqual([...persistedKeys, 'device']);
    s().updateSettings({ userName: 'Anna' }); // a new record with the same content
    await vi.advanceTimersByTimeAsync(300);
    expect(bridge.saves).toHaveLength(1);
  });

  it('writes a confirmed change at once and keeps the debounce for small changes', async () => {
    const { s, bridge } = started();
    await vi.advanceTimersByTimeAsync(300);
    const account = s().saveAccount({ name: 'Privatkonto' });
    const booking = { type: 'expense', amount: 12.5, date: TODAY, accountId: account };
    const confirmed: [string, () => void, (doc: PersistedDocument) => boolean][] = [
      ['a booking saved', () => s().saveTransaction(booking), (d) => d.transactions.length === 1],
      ['a booking deleted', () => s().deleteTransaction(s().transactions[0].id), (d) => d.transactions.length === 0],
      ['an asset saved', () => s().saveAsset({ name: 'Wohnung', kind: 'immobilie', value: 1 }), (d) => d.assets.length === 1],
      ['a position recorded', () => s().addPositionTx({ symbol: 'A', name: 'A', type: 'ETF', currency: 'CHF' }, { date: TODAY, type: 'buy', quantity: 1, price: 1, fee: 0 }), (d) => d.positions.length === 1],
      ['a backup imported', () => s().importData(JSON.stringify({ ...emptyDocument(), accounts: [] })), (d) => d.accounts.length === 0],
    ];
    for (const [what, act, check] of confirmed) {
      bridge.saves.length = 0;
      act();
      expect(bridge.saves, what).toHaveLength(1); // no timer has run
      expect(check(JSON.parse(bridge.saves[0])), what).toBe(true);
    }
    bridge.saves.length = 0;
    s().updateSettings({ userName: 'Anna' });
    s().setNote('2026-03', 'Ferien');
    expect(bridge.saves).toEqual([]);
    await vi.advanceTimersByTimeAsync(300);
    expect(bridge.saves).toHaveLength(1);
  });

  it('saves nothing for a change of page, month, symbol or toasts', async () => {
    const { s, bridge, store } = started();
    await vi.advanceTimersByTimeAsync(300);
    bridge.saves.length = 0;
    s().go('transactions');
    s().setMonth('2026-01');
    s().openSecurity('aapl.us');
    s().toast('Hallo');
    await vi.advanceTimersByTimeAsync(5000);
    store.flushAutosave();
    expect(bridge.saves).toEqual([]);
    expect(s()).toMatchObject({ symbol: 'AAPL.US', page: 'security' });
  });

  it('sends a pending change at once on unload', async () => {
    const { s, bridge, store } = started();
    await vi.advanceTimersByTimeAsync(300);
    bridge.saves.length = 0;
    s().setDevice({ lastSyncAt: '2026-03-15T10:00:00.000Z' });
    store.flushAutosave();
    expect(bridge.saves).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(300);
    expect(bridge.saves).toHaveLength(1);
    s().setDevice({ lastSyncAt: '2026-03-16T10:00:00.000Z' });
    await vi.advanceTimersByTimeAsync(300);
    expect(bridge.leaving.slice(-2)).toEqual([true, false]);
  });

  it('retries a failed save at the next chance and shows one error toast until a save succeeds', async () => {
    const { s, bridge, logs, store } = started();
    bridge.saveFailure = new Error('No space left on device');
    s().updateSettings({ userName: 'A' });
    await vi.advanceTimersByTimeAsync(300);
    expect(bridge.saves).toHaveLength(1);
    expect(s().toasts.map((t) => [t.text, t.tone])).toEqual([['Speichern fehlgeschlagen: No space left on device', 'error']]);
    expect(logs[0][0]).toBe('Speichern fehlgeschlagen');

    store.flushAutosave(); // unload: the same text is sent again
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.saves).toHaveLength(2);
    s().updateSettings({ userName: 'An' });
    await vi.advanceTimersByTimeAsync(300);
    expect(bridge.saves).toHaveLength(3);
    expect(s().toasts).toHaveLength(1);

    bridge.saveFailure = undefined;
    store.flushAutosave();
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.saves).toHaveLength(4);
    store.flushAutosave();
    expect(bridge.saves).toHaveLength(4); // saved: nothing to retry

    vi.advanceTimersByTime(3200);
    bridge.saveFailure = new Error('Permission denied');
    s().updateSettings({ userName: 'Anna' });
    await vi.advanceTimersByTimeAsync(300);
    expect(s().toasts.map((t) => t.text)).toEqual(['Speichern fehlgeschlagen: Permission denied']);
  });

  it('marks a cloud document dirty and tells the sync, except while the sync itself writes', async () => {
    const { s } = started();
    const onLocalChange = vi.fn();
    syncHooks.onLocalChange = onLocalChange;
    s().setDevice({ storage: 'cloud' });
    s().updateSettings({ userName: 'Anna' });
    expect(s().device.dirty).toBe(true);
    expect(onLocalChange).toHaveBeenCalledTimes(1);
    s().setDevice({ dirty: false });
    syncHooks.suppress = true;
    s().updateSettings({ userName: 'Cloud' });
    expect(s().device.dirty).toBe(false);
    expect(onLocalChange).toHaveBeenCalledTimes(1);
  });
});
