import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setSessionToken } from '../cloud/session';
import { useAppStore } from '../core/store';
import {
  getMarketDemoFlag,
  macroApi,
  marketApi,
  MarketDataError,
  marketGet,
  researchApi,
  resetMarketDataForTests,
  screenerQuery,
} from './market-data';

interface Sent {
  url: string;
  auth: string | null;
}

let sent: Sent[] = [];
let answer: () => Response | Promise<Response>;

function json(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status });
}

function signIn(apiUrl = 'http://svc.test//') {
  setSessionToken('tok-1');
  const device = useAppStore.getState().device;
  useAppStore.setState({ device: { ...device, apiUrl, account: { email: 'anna@example.ch' } } });
}

beforeEach(() => {
  vi.useFakeTimers();
  resetMarketDataForTests();
  sent = [];
  answer = () => json({ data: [], demo: true });
  vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
    const headers = new Headers(init?.headers);
    sent.push({ url, auth: headers.get('Authorization') });
    return answer();
  });
  signIn();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function failure(p: Promise<unknown>): Promise<MarketDataError> {
  try {
    await p;
  } catch (e) {
    expect(e).toBeInstanceOf(MarketDataError);
    return e as MarketDataError;
  }
  throw new Error('expected a failure');
}

describe('endpoint tables', () => {
  // [operation, path sent, cache lifetime]
  const cases: [string, () => Promise<unknown>, string, number][] = [
    ['search', () => marketApi.search('Nestlé AG'), '/market/search?q=Nestl%C3%A9%20AG', 600_000],
    ['quotes', () => marketApi.quotes(['NESN.SW', 'AAPL.US']), '/market/quotes?symbols=NESN.SW%2CAAPL.US', 10_000],
    ['history 1d', () => marketApi.history('NESN.SW', '1d'), '/market/history?symbol=NESN.SW&range=1d', 60_000],
    ['history 1y', () => marketApi.history('NESN.SW', '1y'), '/market/history?symbol=NESN.SW&range=1y', 600_000],
    ['profile', () => marketApi.profile('NESN.SW'), '/market/profile?symbol=NESN.SW', 3_600_000],
    ['news', () => marketApi.news(['NESN.SW']), '/market/news?symbols=NESN.SW&limit=30', 300_000],
    ['bars 1m (minute)', () => marketApi.bars('NESN.SW', '1m'), '/market/history?symbol=NESN.SW&interval=1m&range=1y', 30_000],
    ['bars 5m', () => marketApi.bars('NESN.SW', '5m', '5d'), '/market/history?symbol=NESN.SW&interval=5m&range=5d', 30_000],
    ['bars 4h', () => marketApi.bars('NESN.SW', '4h', '1m'), '/market/history?symbol=NESN.SW&interval=4h&range=1m', 300_000],
    ['bars 1d', () => marketApi.bars('NESN.SW', '1d'), '/market/history?symbol=NESN.SW&interval=1d&range=1y', 600_000],
    ['bars 1mo (month)', () => marketApi.bars('NESN.SW', '1mo', 'max'), '/market/history?symbol=NESN.SW&interval=1mo&range=max', 600_000],
    ['orderbook', () => marketApi.orderbook('BTC-USD.CC'), '/market/orderbook?symbol=BTC-USD.CC', 2_000],
    ['fundamentals', () => researchApi.fundamentals('NESN.SW'), '/research/fundamentals?symbol=NESN.SW', 3_600_000],
    ['earnings', () => researchApi.earnings('2026-12-07', '2026-12-20'), '/research/calendar?type=earnings&from=2026-12-07&to=2026-12-20', 900_000],
    ['economic', () => researchApi.economic('2026-12-07', '2026-12-20'), '/research/calendar?type=economic&from=2026-12-07&to=2026-12-20', 900_000],
    ['screener', () => researchApi.screener({ limit: 100, sort: 'marketCap.desc' }), '/research/screener?limit=100&sort=marketCap.desc', 300_000],
    ['dividends', () => researchApi.dividends('NESN.SW'), '/research/dividends?symbol=NESN.SW', 3_600_000],
    ['filings', () => researchApi.filings('AAPL.US'), '/research/filings?symbol=AAPL.US', 3_600_000],
    ['indicators', () => macroApi.indicators(), '/macro/indicators', 86_400_000],
    ['world', () => macroApi.world('inflation'), '/macro/world?indicator=inflation', 3_600_000],
    ['country', () => macroApi.country('CHE'), '/macro/country?iso3=CHE', 3_600_000],
  ];

  it.each(cases)('%s is sent to its path with the token and cached for its lifetime', async (_name, call, path, ttl) => {
    await call();
    expect(sent).toEqual([{ url: `http://svc.test${path}`, auth: 'Bearer tok-1' }]);
    vi.advanceTimersByTime(ttl - 1);
    await call();
    expect(sent).toHaveLength(1);
    vi.advanceTimersByTime(1);
    await call();
    expect(sent).toHaveLength(2);
  });

  it('builds the screener query in key order without absent or empty values', () => {
    expect(
      screenerQuery({ exchange: '', sector: 'Consumer Defensive', type: 'Common Stock', minCap: undefined, maxPe: 0, sort: 'pe.asc', limit: 100 }),
    ).toBe('sector=Consumer%20Defensive&type=Common%20Stock&maxPe=0&sort=pe.asc&limit=100');
  });
});

describe('marketGet', () => {
  it('sends nothing without a token or without a signed-in account', async () => {
    setSessionToken(null);
    const noToken = await failure(marketGet('/market/quotes?symbols=X', 10_000));
    expect([noToken.message, noToken.status]).toEqual(['Bitte anmelden, um Marktdaten zu laden.', 401]);
    setSessionToken('tok-1');
    useAppStore.setState({ device: { ...useAppStore.getState().device, account: undefined } });
    const noAccount = await failure(marketGet('/market/quotes?symbols=X', 10_000));
    expect(noAccount.status).toBe(401);
    expect(sent).toHaveLength(0);
  });

  it('still answers from the cache after signing out', async () => {
    answer = () => json({ data: ['cached'] });
    await marketGet('/p', 10_000);
    setSessionToken(null);
    await expect(marketGet('/p', 10_000)).resolves.toEqual(['cached']);
  });

  it.each([
    ['a non-JSON error body', () => new Response('<html>Bad Gateway</html>', { status: 502 }), 'Fehler 502', 502],
    ['an error text', () => json({ error: 'Unbekanntes Symbol: X' }, 404), 'Unbekanntes Symbol: X', 404],
    ['an error without text', () => json({ error: '' }, 500), 'Fehler 500', 500],
    ['no connection', () => Promise.reject(new TypeError('Failed to fetch')), 'Server nicht erreichbar.', 0],
  ])('fails on %s with the German message and status, and caches nothing', async (_name, reply, message, status) => {
    answer = reply as () => Response;
    const e = await failure(marketGet('/p', 600_000));
    expect([e.message, e.status]).toEqual([message, status]);
    answer = () => json({ data: 1 });
    await expect(marketGet('/p', 600_000)).resolves.toBe(1);
    expect(sent).toHaveLength(2);
  });

  it('does not cache a 2xx answer that is not JSON, and gives no data for it', async () => {
    answer = () => new Response('<html>maintenance</html>', { status: 200 });
    const e = await failure(marketGet('/p', 86_400_000));
    expect(e.message).toBe('Ungültige Antwort vom Server.');
    answer = () => json({ data: { ok: true } });
    await expect(marketGet('/p', 86_400_000)).resolves.toEqual({ ok: true });
    expect(sent).toHaveLength(2);
  });

  it('sets the demo flag only from fresh answers that carry it', async () => {
    answer = () => json({ data: 1, demo: true });
    await marketGet('/a', 600_000);
    expect(getMarketDemoFlag()).toBe(true);
    answer = () => json({ data: 2 });
    await marketGet('/b', 600_000);
    expect(getMarketDemoFlag()).toBe(true); // no demo field: unchanged
    answer = () => json({ data: 3, demo: false });
    await marketGet('/c', 600_000);
    expect(getMarketDemoFlag()).toBe(false);
    await marketGet('/a', 600_000); // cached: the flag stays
    expect(getMarketDemoFlag()).toBe(false);
    expect(sent).toHaveLength(3);
  });
});
