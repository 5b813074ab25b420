// The one client for the service's read-only market, research and macro endpoints: a request
// function with a per-path response cache, the three endpoint tables, the demonstration-data
// flag and the range and interval choices every chart offers.
import { getSessionToken, sessionTokenRestored } from '../cloud/session';
import { useAppStore } from '../core/store';
import type { Candle, Quote } from './market-types';

export class MarketDataError extends Error {
  readonly status: number;
  constructor(message: string, status: number) {
    super(message);
    this.name = 'MarketDataError';
    this.status = status;
  }
}

export const SIGN_IN_MESSAGE = 'Bitte anmelden, um Marktdaten zu laden.';
export const UNREACHABLE_MESSAGE = 'Server nicht erreichbar.';
export const BAD_ANSWER_MESSAGE = 'Ungültige Antwort vom Server.';

interface CacheEntry {
  readonly exp: number;
  readonly val: unknown;
}

/** Path (with query, exactly as sent) to the last good payload. Entries are overwritten, never removed. */
const responseCache = new Map<string, CacheEntry>();

let marketDemoFlag = false;
const demoListeners = new Set<() => void>();

/** Whether the last fresh answer said its figures are demonstration data. */
export function getMarketDemoFlag(): boolean {
  return marketDemoFlag;
}

export function subscribeMarketDemoFlag(listener: () => void): () => void {
  demoListeners.add(listener);
  return () => {
    demoListeners.delete(listener);
  };
}

function setDemoFlag(value: boolean): void {
  if (value === marketDemoFlag) return;
  marketDemoFlag = value;
  for (const l of demoListeners) l();
}

/** Forgets the cache and the flag; for tests only. */
export function resetMarketDataForTests(): void {
  responseCache.clear();
  marketDemoFlag = false;
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/**
 * GET one service path with the session's bearer token. Answers from the cache while its entry
 * lives; failures are never cached. A success whose body is not a JSON envelope with `data` is
 * a failure too, so that nothing undefined is ever cached or shown as data.
 */
export async function marketGet<T = unknown>(path: string, ttlMs = 0): Promise<T> {
  const cached = responseCache.get(path);
  if (cached && cached.exp > Date.now()) return cached.val as T;

  await sessionTokenRestored();
  const token = getSessionToken();
  const device = useAppStore.getState().device;
  if (!token || !device.account) throw new MarketDataError(SIGN_IN_MESSAGE, 401);
  const base = device.apiUrl.replace(/\/+$/, '');

  let status: number;
  let text: string;
  try {
    const res = await fetch(base + path, { headers: { Authorization: `Bearer ${token}` } });
    status = res.status;
    text = await res.text();
  } catch {
    throw new MarketDataError(UNREACHABLE_MESSAGE, 0);
  }
  let body: Record<string, unknown> = {};
  let parsed = false;
  try {
    const value: unknown = JSON.parse(text);
    if (isRecord(value)) {
      body = value;
      parsed = true;
    }
  } catch {
    // not JSON: counts as an empty object
  }
  if (status < 200 || status > 299) {
    const message = typeof body.error === 'string' && body.error !== '' ? body.error : `Fehler ${status}`;
    throw new MarketDataError(message, status);
  }
  if (!parsed || !('data' in body) || body.data === undefined) throw new MarketDataError(BAD_ANSWER_MESSAGE, status);
  if (typeof body.demo === 'boolean') setDemoFlag(body.demo);
  if (ttlMs > 0) responseCache.set(path, { exp: Date.now() + ttlMs, val: body.data });
  return body.data as T;
}

const enc = encodeURIComponent;

// ---- payloads the interface reads (fields the service may leave out are optional) ----

export interface SearchResult {
  readonly symbol: string;
  readonly name: string;
  readonly type: string;
  readonly exchange: string;
  readonly currency: string;
}

export interface HistoryPayload {
  readonly candles: readonly Candle[];
  /** The interval actually delivered; a chart prefers it to the requested one. */
  readonly interval?: string;
}

export interface Ratings {
  readonly targetPrice?: number | null;
  readonly strongBuy?: number;
  readonly buy?: number;
  readonly hold?: number;
  readonly sell?: number;
  readonly strongSell?: number;
}

export interface Profile {
  readonly name?: string;
  readonly type?: string;
  readonly exchange?: string;
  readonly currency?: string;
  readonly sector?: string | null;
  readonly industry?: string | null;
  readonly country?: string | null;
  readonly website?: string | null;
  readonly description?: string;
  readonly marketCap?: number | null;
  readonly pe?: number | null;
  readonly eps?: number | null;
  readonly dividendYield?: number | null;
  readonly beta?: number | null;
  readonly low52?: number | null;
  readonly high52?: number | null;
  readonly ratings?: Ratings | null;
  readonly financials?: readonly { readonly year: number; readonly revenue: number; readonly netIncome: number }[];
}

export interface NewsItem {
  readonly title: string;
  readonly summary?: string;
  readonly link?: string;
  /** ISO date-time. */
  readonly date: string;
  readonly source: string;
  readonly symbols: readonly string[];
}

export interface BookLevel {
  readonly price: number;
  readonly volume: number;
}

export interface OrderBookPayload {
  readonly available: boolean;
  readonly reason?: string | null;
  readonly bids: readonly BookLevel[];
  readonly asks: readonly BookLevel[];
  readonly spread?: number | null;
  readonly source?: string | null;
  readonly pair?: string | null;
}

/** Research groups as the research tabs read them; the client passes them through unchanged. */
export type Fundamentals = Readonly<Record<string, unknown>> & { readonly type?: string };

export interface EarningsEvent {
  readonly symbol: string;
  readonly name?: string;
  readonly date: string;
  readonly time?: string;
  readonly epsEstimate?: number | null;
  readonly epsActual?: number | null;
  readonly surprisePct?: number | null;
}

export interface EconomicEvent {
  readonly date: string;
  readonly country: string;
  readonly event: string;
  readonly previous?: number | null;
  readonly estimate?: number | null;
  readonly actual?: number | null;
  readonly importance?: number;
}

export interface ScreenerRow {
  readonly symbol: string;
  readonly name: string;
  readonly currency?: string;
  readonly exchange?: string;
  readonly type?: string;
  readonly sector?: string | null;
  readonly industry?: string | null;
  readonly price?: number | null;
  readonly change1d?: number | null;
  readonly change5d?: number | null;
  readonly marketCap?: number | null;
  readonly pe?: number | null;
  readonly dividendYield?: number | null;
}

export interface DividendPayment {
  readonly date: string;
  readonly amount: number;
}

export interface Filing {
  readonly date: string;
  readonly form: string;
  readonly description: string;
  readonly reportDate?: string | null;
  readonly url: string;
}

export interface FilingsPayload {
  readonly available: boolean;
  readonly reason?: string | null;
  readonly link?: string | null;
  readonly company?: string | null;
  readonly cik?: string | null;
  readonly items: readonly Filing[];
}

export interface MacroIndicator {
  readonly key: string;
  readonly label: string;
  readonly unit: string;
}

export interface WorldValue {
  readonly iso3: string;
  readonly name?: string;
  readonly value: number | null;
  readonly year: number;
}

export interface CountryRecord {
  readonly iso3: string;
  readonly name?: string;
  readonly region?: string;
  readonly income?: string;
  readonly capital?: string | null;
  readonly series: Readonly<Record<string, readonly { readonly year: number; readonly value: number | null }[]>>;
}

// ---- the endpoint tables ----

/** Bars cache by interval unit: minutes briefly, hours longer, days and more ("1mo") longest. */
export function barsLifetime(interval: string): number {
  if (interval.endsWith('m')) return 30_000;
  if (interval.endsWith('h')) return 300_000;
  return 600_000;
}

export const marketApi = {
  search: (q: string) => marketGet<SearchResult[]>(`/market/search?q=${enc(q)}`, 600_000),
  quotes: (symbols: readonly string[]) => marketGet<Quote[]>(`/market/quotes?symbols=${enc(symbols.join(','))}`, 10_000),
  history: (symbol: string, range: string) =>
    marketGet<HistoryPayload>(`/market/history?symbol=${enc(symbol)}&range=${range}`, range === '1d' ? 60_000 : 600_000),
  profile: (symbol: string) => marketGet<Profile>(`/market/profile?symbol=${enc(symbol)}`, 3_600_000),
  news: (symbols: readonly string[], limit = 30) =>
    marketGet<NewsItem[]>(`/market/news?symbols=${enc(symbols.join(','))}&limit=${limit}`, 300_000),
  bars: (symbol: string, interval: string, range = '1y') =>
    marketGet<HistoryPayload>(
      `/market/history?symbol=${enc(symbol)}&interval=${interval}&range=${range}`,
      barsLifetime(interval),
    ),
  orderbook: (symbol: string) => marketGet<OrderBookPayload>(`/market/orderbook?symbol=${enc(symbol)}`, 2_000),
};

export type ScreenerParams = Readonly<Record<string, string | number | null | undefined>>;

/** The screener query in the record's own key order; absent and empty values are left out. */
export function screenerQuery(params: ScreenerParams): string {
  return Object.entries(params)
    .filter(([, v]) => v !== undefined && v !== null && v !== '')
    .map(([k, v]) => `${k}=${enc(String(v))}`)
    .join('&');
}

export const researchApi = {
  fundamentals: (symbol: string) => marketGet<Fundamentals>(`/research/fundamentals?symbol=${enc(symbol)}`, 3_600_000),
  earnings: (from: string, to: string) =>
    marketGet<EarningsEvent[]>(`/research/calendar?type=earnings&from=${from}&to=${to}`, 900_000),
  economic: (from: string, to: string) =>
    marketGet<EconomicEvent[]>(`/research/calendar?type=economic&from=${from}&to=${to}`, 900_000),
  screener: (params: ScreenerParams) => marketGet<ScreenerRow[]>(`/research/screener?${screenerQuery(params)}`, 300_000),
  dividends: (symbol: string) => marketGet<DividendPayment[]>(`/research/dividends?symbol=${enc(symbol)}`, 3_600_000),
  filings: (symbol: string) => marketGet<FilingsPayload>(`/research/filings?symbol=${enc(symbol)}`, 3_600_000),
};

export const macroApi = {
  indicators: () => marketGet<MacroIndicator[]>('/macro/indicators', 86_400_000),
  world: (indicator: string) => marketGet<WorldValue[]>(`/macro/world?indicator=${indicator}`, 3_600_000),
  country: (iso3: string) => marketGet<CountryRecord>(`/macro/country?iso3=${iso3}`, 3_600_000),
};

export interface Choice {
  readonly value: string;
  readonly label: string;
}

/** Ranges every chart offers; "1m" here is one month. */
export const rangeChoices: readonly Choice[] = [
  { value: '1d', label: '1T' },
  { value: '5d', label: '5T' },
  { value: '1m', label: '1M' },
  { value: '3m', label: '3M' },
  { value: '6m', label: '6M' },
  { value: '1y', label: '1J' },
  { value: '5y', label: '5J' },
  { value: 'max', label: 'Max' },
];

/** Bar intervals; "1m" here is one minute and "1mo" one month. */
export const intervalChoices: readonly Choice[] = [
  { value: '1m', label: '1m' },
  { value: '5m', label: '5m' },
  { value: '15m', label: '15m' },
  { value: '30m', label: '30m' },
  { value: '1h', label: '1h' },
  { value: '4h', label: '4h' },
  { value: '1d', label: 'T' },
  { value: '1w', label: 'W' },
  { value: '1mo', label: 'M' },
];
