// View-bound loaders: one piece of service data for a screen, refreshed on a timer while the
// screen is shown, restarted when its key or the signed-in account changes.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useAppStore } from '../core/store';
import { marketApi } from './market-data';
import type { Candle, Quote } from './market-types';

export interface RemoteState<T> {
  readonly data: T | null;
  readonly error: string | null;
  readonly loading: boolean;
}

function messageOf(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

function useAccountEmail(): string {
  return useAppStore((s) => {
    const email = s.device.account?.email;
    return typeof email === 'string' ? email : '';
  });
}

/** Whether an account is signed in; market data is loaded only then. */
export function useSignedIn(): boolean {
  return useAppStore((s) => s.device.account !== undefined && s.device.account !== null);
}

/**
 * Loads `fetcher` for `key` (null: nothing is loaded), and again every `refreshMs` when above 0.
 * A failed refresh keeps the last data and sets the error; results that arrive after the key
 * changed or the screen went away are dropped.
 */
export function remoteData<T>(key: string | null, fetcher: () => Promise<T>, refreshMs = 0): RemoteState<T> {
  const [state, setState] = useState<RemoteState<T>>(() => ({ data: null, error: null, loading: key !== null }));
  const latest = useRef(fetcher);
  latest.current = fetcher;
  const email = useAccountEmail();

  useEffect(() => {
    if (key === null) return undefined;
    let live = true;
    setState((s) => ({ data: s.data, error: null, loading: true }));
    latest.current().then(
      (data) => {
        if (live) setState({ data, error: null, loading: false });
      },
      (e: unknown) => {
        if (live) setState({ data: null, error: messageOf(e), loading: false });
      },
    );
    let timer: ReturnType<typeof setInterval> | undefined;
    if (refreshMs > 0) {
      timer = setInterval(() => {
        latest.current().then(
          (data) => {
            if (live) setState({ data, error: null, loading: false });
          },
          (e: unknown) => {
            if (live) setState((s) => ({ ...s, error: messageOf(e) }));
          },
        );
      }, refreshMs);
    }
    return () => {
      live = false;
      if (timer !== undefined) clearInterval(timer);
    };
  }, [key, refreshMs, email]);

  return state;
}

export interface QuoteFeed extends RemoteState<readonly Quote[]> {
  /** Upper-cased symbol to its quote. */
  readonly map: ReadonlyMap<string, Quote>;
  /** Case-insensitive lookup; undefined when the symbol has no quote. */
  get(symbol: string): Quote | undefined;
}

/** Quotes for a list of symbols, refreshed every `refreshMs` (30 s by default). */
export function quoteFeed(symbols: readonly string[], refreshMs = 30_000, keyPrefix = 'q'): QuoteFeed {
  const signedIn = useSignedIn();
  const joined = symbols.join(',');
  const key = signedIn && symbols.length > 0 ? `${keyPrefix}:${joined}` : null;
  const state = remoteData<readonly Quote[]>(key, () => marketApi.quotes(symbols), refreshMs);
  const map = useMemo(() => {
    const m = new Map<string, Quote>();
    for (const q of state.data ?? []) m.set(q.symbol.toUpperCase(), q);
    return m;
  }, [state.data]);
  return { ...state, map, get: (symbol: string) => map.get(symbol.toUpperCase()) };
}

export type HistoryMap = Readonly<Record<string, readonly Candle[]>>;

/** Histories of several symbols for one range, in parallel; a failed symbol contributes no candles. */
export function historyFeed(symbols: readonly string[], range: string, keyPrefix = 'hs'): RemoteState<HistoryMap> {
  const signedIn = useSignedIn();
  const joined = symbols.join(',');
  const key = signedIn && symbols.length > 0 ? `${keyPrefix}:${joined}:${range}` : null;
  return remoteData<HistoryMap>(key, async () => {
    const lists = await Promise.all(
      symbols.map((s) =>
        marketApi.history(s, range).then(
          (p) => p.candles ?? [],
          () => [] as readonly Candle[],
        ),
      ),
    );
    const out: Record<string, readonly Candle[]> = {};
    symbols.forEach((s, i) => {
      out[s] = lists[i];
    });
    return out;
  });
}
