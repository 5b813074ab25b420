// Minimal stand-in for the view-bound loaders until the market data client lands: nothing is
// loaded, so every consumer sees "no data" and values securities at cost.
import type { Candle, Quote } from './market-types';

export interface RemoteState<T> {
  readonly data: T | null;
  readonly error: string | null;
  readonly loading: boolean;
}

export function remoteData<T>(key: string | null, fetcher: () => Promise<T>, refreshMs = 0): RemoteState<T> {
  void key;
  void fetcher;
  void refreshMs;
  return { data: null, error: null, loading: false };
}

export interface QuoteFeed extends RemoteState<readonly Quote[]> {
  readonly map: ReadonlyMap<string, Quote>;
  get(symbol: string): Quote | undefined;
}

const NO_QUOTES: ReadonlyMap<string, Quote> = new Map();

export function quoteFeed(symbols: readonly string[], refreshMs = 30000, prefix = 'q'): QuoteFeed {
  void symbols;
  void refreshMs;
  void prefix;
  return { data: null, error: null, loading: false, map: NO_QUOTES, get: () => undefined };
}

export function historyFeed(symbols: readonly string[], range: string, prefix = 'hs'): RemoteState<ReadonlyMap<string, readonly Candle[]>> {
  void symbols;
  void range;
  void prefix;
  return { data: null, error: null, loading: false };
}
