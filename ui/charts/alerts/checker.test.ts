import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PriceAlert } from '../../core/types';
import type { Quote } from '../market-types';
import { CHECK_INTERVAL_MS, createAlertCheck, runWhileSignedIn, type AlertStore } from './checker';

const alert = (id: string, fields: Partial<PriceAlert> = {}): PriceAlert => ({
  id,
  symbol: 'NESN.SW',
  name: 'Nestlé',
  condition: 'above',
  value: 100,
  active: true,
  createdAt: '2026-01-05T10:00:00.000Z',
  ...fields,
});
const quote = (symbol: string, price: number, changePct = 0): Quote => ({ symbol, price, change: 0, changePct, prevClose: price, currency: 'CHF', time: 0 });

/** A small store with the checker's view of the document. */
function makeStore(alerts: PriceAlert[]) {
  const toasts: string[] = [];
  const store: { alerts: readonly PriceAlert[] } & AlertStore = {
    alerts,
    saveAlert(fields) {
      store.alerts = store.alerts.map((a) => (a.id === fields.id ? { ...a, ...fields } : a));
      return fields.id!;
    },
    toast: (t) => toasts.push(t),
  };
  return { store, toasts };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => {
    resolve = a;
    reject = b;
  });
  return { promise, resolve, reject };
}

const now = () => new Date('2026-03-02T09:15:00.000Z');

describe('one check', () => {
  it('fires every alert that holds, once, with toast, notification and pause', async () => {
    const { store, toasts } = makeStore([
      alert('a'),
      alert('b', { symbol: 'nesn.sw', condition: 'below', value: 120 }),
      alert('c', { symbol: 'ROG.SW', condition: 'changeBelow', value: 3 }),
      alert('d', { symbol: 'UBSG.SW', condition: 'above', value: 30 }),
      alert('e', { active: false, value: 1 }),
    ]);
    const notes: string[] = [];
    const quotes = vi.fn(async (_symbols: readonly string[]) => [quote('NESN.SW', 104.5, 1.2), quote('ROG.SW', 250, -3.1), quote('UBSG.SW', 0)]);
    const check = createAlertCheck({ state: () => store, quotes, notify: (t, b) => notes.push(`${t}: ${b}`), now });
    await check();
    // One request for the distinct symbols; both letter cases share one quote.
    expect(quotes).toHaveBeenCalledTimes(1);
    expect(quotes.mock.calls[0][0]).toEqual(['NESN.SW', 'ROG.SW', 'UBSG.SW']);
    expect(toasts).toEqual([
      'Alarm · Nestlé: Kurs steigt über 100 (jetzt 104.5)',
      'Alarm · Nestlé: Kurs fällt unter 120 (jetzt 104.5)',
      'Alarm · Nestlé: Tagesverlust über 3 % (jetzt 250)',
    ]);
    expect(notes[0]).toBe('Preisalarm: Nestlé: Kurs steigt über 100 (jetzt 104.5)');
    expect(store.alerts.find((a) => a.id === 'a')).toMatchObject({ active: false, triggeredAt: '2026-03-02T09:15:00.000Z', triggeredPrice: 104.5 });
    // The alert without a price is left untouched.
    expect(store.alerts.find((a) => a.id === 'd')).toEqual(alert('d', { symbol: 'UBSG.SW', condition: 'above', value: 30 }));
    await check();
    expect(toasts).toHaveLength(3);
  });

  it('acts only on alerts still there, still active and still meeting their condition when the quotes arrive', async () => {
    const { store, toasts } = makeStore([alert('deleted'), alert('paused'), alert('edited'), alert('moved'), alert('kept')]);
    const answer = deferred<readonly Quote[]>();
    const check = createAlertCheck({ state: () => store, quotes: () => answer.promise, notify: () => undefined, now });
    const running = check();
    // While the request is out, the user deletes, pauses and edits alerts.
    store.alerts = store.alerts
      .filter((a) => a.id !== 'deleted')
      .map((a) =>
        a.id === 'paused' ? { ...a, active: false } : a.id === 'edited' ? { ...a, value: 200 } : a.id === 'moved' ? { ...a, symbol: 'ROG.SW' } : a,
      );
    answer.resolve([quote('NESN.SW', 150)]);
    await running;
    expect(toasts).toEqual(['Alarm · Nestlé: Kurs steigt über 100 (jetzt 150)']);
    expect(store.alerts.map((a) => [a.id, a.active, a.value])).toEqual([
      ['paused', false, 100],
      ['edited', true, 200],
      ['moved', true, 100],
      ['kept', false, 100],
    ]);
    expect(store.alerts.find((a) => a.id === 'paused')!.triggeredAt).toBeUndefined();
  });

  it('never overlaps itself and recovers after a failure', async () => {
    const { store, toasts } = makeStore([alert('a')]);
    const answers = [deferred<readonly Quote[]>(), deferred<readonly Quote[]>()];
    let calls = 0;
    const check = createAlertCheck({ state: () => store, quotes: () => answers[calls++].promise, notify: () => undefined, now });
    const first = check();
    await check();
    expect(calls).toBe(1);
    answers[0].reject(new Error('Server nicht erreichbar.'));
    await first;
    expect(toasts).toEqual([]);
    const second = check();
    expect(calls).toBe(2);
    answers[1].resolve([quote('NESN.SW', 100)]);
    await second;
    expect(toasts).toHaveLength(1);
  });

  it('still toasts and pauses when notifications fail, and asks nothing without active alerts', async () => {
    const { store, toasts } = makeStore([alert('a')]);
    const quotes = vi.fn(async () => [quote('NESN.SW', 101)]);
    const check = createAlertCheck({
      state: () => store,
      quotes,
      notify: () => {
        throw new Error('not supported');
      },
      now,
    });
    await check();
    expect(toasts).toHaveLength(1);
    expect(store.alerts[0].active).toBe(false);
    await check();
    expect(quotes).toHaveBeenCalledTimes(1);
  });
});

describe('the checker while signed in', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('checks at sign-in and every minute, and stops at sign-out', () => {
    let signedIn = false;
    let listener = () => undefined as void;
    const check = vi.fn(async () => undefined);
    const stop = runWhileSignedIn({ signedIn: () => signedIn, subscribe: (l) => ((listener = l), () => undefined) }, check);
    vi.advanceTimersByTime(3 * CHECK_INTERVAL_MS);
    expect(check).not.toHaveBeenCalled();
    signedIn = true;
    listener();
    expect(check).toHaveBeenCalledTimes(1);
    listener();
    vi.advanceTimersByTime(CHECK_INTERVAL_MS - 1);
    expect(check).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(check).toHaveBeenCalledTimes(2);
    signedIn = false;
    listener();
    vi.advanceTimersByTime(5 * CHECK_INTERVAL_MS);
    expect(check).toHaveBeenCalledTimes(2);
    stop();
  });

  it('deleting an alert during a slow check on the timer never reports it', async () => {
    const { store, toasts } = makeStore([alert('a')]);
    const answer = deferred<readonly Quote[]>();
    const quotes = vi.fn(() => answer.promise);
    const stop = runWhileSignedIn(
      { signedIn: () => true, subscribe: () => () => undefined },
      createAlertCheck({ state: () => store, quotes, notify: () => undefined, now }),
    );
    expect(quotes).toHaveBeenCalledTimes(1);
    // The next minute finds the first check still waiting and does nothing.
    vi.advanceTimersByTime(CHECK_INTERVAL_MS);
    expect(quotes).toHaveBeenCalledTimes(1);
    store.alerts = [];
    answer.resolve([quote('NESN.SW', 150)]);
    await vi.advanceTimersByTimeAsync(0);
    expect(toasts).toEqual([]);
    stop();
  });
});
