// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../core/store';
import { marketApi } from './market-data';
import type { Quote } from './market-types';
import { historyFeed, quoteFeed, remoteData, type RemoteState } from './remote-data';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => {
    resolve = a;
    reject = b;
  });
  return { promise, resolve, reject };
}

async function flush() {
  await act(async () => {
    await Promise.resolve();
  });
}

function setAccount(email: string | undefined) {
  const device = useAppStore.getState().device;
  useAppStore.setState({ device: { ...device, account: email ? { email } : undefined } });
}

beforeEach(() => {
  vi.useFakeTimers();
  host = document.createElement('div');
  root = createRoot(host);
  setAccount('anna@example.ch');
});

afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function Probe<T>(props: { k: string | null; fetcher: () => Promise<T>; refresh?: number; seen: RemoteState<T>[] }) {
  const state = remoteData(props.k, props.fetcher, props.refresh);
  props.seen.push(state);
  return null;
}

describe('remoteData', () => {
  it('keeps the last data with the error when a refresh fails', async () => {
    const seen: RemoteState<number>[] = [];
    let n = 0;
    const fetcher = () => (++n === 2 ? Promise.reject(new Error('Server nicht erreichbar.')) : Promise.resolve(n));
    act(() => root.render(<Probe k="a" fetcher={fetcher} refresh={1000} seen={seen} />));
    await flush();
    expect(seen.at(-1)).toEqual({ data: 1, error: null, loading: false });
    await act(async () => {
      vi.advanceTimersByTime(1000);
    });
    await flush();
    expect(seen.at(-1)).toEqual({ data: 1, error: 'Server nicht erreichbar.', loading: false });
    await act(async () => {
      vi.advanceTimersByTime(1000);
    });
    await flush();
    expect(seen.at(-1)).toEqual({ data: 3, error: null, loading: false });
  });

  it('shows no data when the first load fails', async () => {
    const seen: RemoteState<number>[] = [];
    act(() => root.render(<Probe k="a" fetcher={() => Promise.reject(new Error('Fehler 502'))} seen={seen} />));
    expect(seen[0]).toEqual({ data: null, error: null, loading: true });
    await flush();
    expect(seen.at(-1)).toEqual({ data: null, error: 'Fehler 502', loading: false });
  });

  it('drops a result that arrives after the key changed', async () => {
    const seen: RemoteState<string>[] = [];
    const slow = deferred<string>();
    const fast = deferred<string>();
    act(() => root.render(<Probe k="NESN.SW" fetcher={() => slow.promise} seen={seen} />));
    act(() => root.render(<Probe k="AAPL.US" fetcher={() => fast.promise} seen={seen} />));
    fast.resolve('apple');
    await flush();
    slow.resolve('nestle');
    await flush();
    expect(seen.at(-1)?.data).toBe('apple');
    expect(seen.some((s) => s.data === 'nestle')).toBe(false);
  });

  it('loads nothing for a null key and restarts when the account changes', async () => {
    const seen: RemoteState<number>[] = [];
    const fetcher = vi.fn(() => Promise.resolve(1));
    act(() => root.render(<Probe k={null} fetcher={fetcher} seen={seen} />));
    expect(fetcher).not.toHaveBeenCalled();
    expect(seen[0].loading).toBe(false);
    act(() => root.render(<Probe k="x" fetcher={fetcher} seen={seen} />));
    await flush();
    act(() => setAccount('ben@example.ch'));
    await flush();
    expect(fetcher).toHaveBeenCalledTimes(2);
  });
});

describe('quoteFeed and historyFeed', () => {
  const quote = (symbol: string, price: number): Quote => ({
    symbol, price, change: 0, changePct: 0, prevClose: price, currency: 'CHF', time: 0,
  });

  it('requests nothing while signed out and looks quotes up case-insensitively', async () => {
    const quotes = vi.spyOn(marketApi, 'quotes').mockResolvedValue([quote('NESN.SW', 88)]);
    let feed: ReturnType<typeof quoteFeed> | undefined;
    function Feed() {
      feed = quoteFeed(['nesn.sw']);
      return null;
    }
    setAccount(undefined);
    act(() => root.render(<Feed />));
    await flush();
    expect(quotes).not.toHaveBeenCalled();
    act(() => setAccount('anna@example.ch'));
    await flush();
    expect(quotes).toHaveBeenCalledWith(['nesn.sw']);
    expect(feed?.get('Nesn.Sw')?.price).toBe(88);
    expect(feed?.get('ROG.SW')).toBeUndefined();
  });

  it('gives a symbol whose history fails an empty list', async () => {
    vi.spyOn(marketApi, 'history').mockImplementation((symbol) =>
      symbol === 'BAD.SW'
        ? Promise.reject(new Error('Unbekanntes Symbol: BAD.SW'))
        : Promise.resolve({ candles: [{ t: 1, o: 1, h: 1, l: 1, c: 1 }] }),
    );
    let state: ReturnType<typeof historyFeed> | undefined;
    function Feed() {
      state = historyFeed(['NESN.SW', 'BAD.SW'], '1y');
      return null;
    }
    act(() => root.render(<Feed />));
    await flush();
    await flush();
    expect(state?.data).toEqual({ 'NESN.SW': [{ t: 1, o: 1, h: 1, l: 1, c: 1 }], 'BAD.SW': [] });
  });
});
