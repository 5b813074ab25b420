// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { marketApi, researchApi, type Profile } from '../../charts/market-data';
import type { Quote } from '../../charts/market-types';
import { useAppStore } from '../../core/store';
import type { FundamentalsData } from '../research/research-types';
import SecurityPage from './security';

vi.mock('../../charts/ChartPanel', () => ({ ChartPanel: ({ symbol }: { symbol: string }) => <div className="panel-probe">{symbol}</div> }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
const initial = useAppStore.getState();

const quote = (symbol: string, price: number): Quote => ({ symbol, price, change: 1, changePct: 1.5, prevClose: price - 1, currency: 'CHF', time: Date.UTC(2025, 0, 2, 9) });
const profiles: Record<string, Profile> = {
  'NESN.SW': { name: 'Nestlé S.A.', type: 'Common Stock', exchange: 'SW', currency: 'CHF', sector: 'Consumer Staples', industry: 'Food', low52: 80, high52: 120 },
  'ROG.SW': { name: 'Roche Holding', type: 'Common Stock', exchange: 'SW', currency: 'CHF', sector: 'Health Care', industry: 'Pharma' },
  'CSSMI.SW': { name: 'iShares SMI', type: 'ETF', exchange: 'SW', currency: 'CHF' },
};

beforeEach(() => {
  useAppStore.setState({
    device: { ...initial.device, account: { email: 'a@example.ch' } },
    settings: { ...initial.settings, edition: 'business' },
    symbol: 'NESN.SW',
    page: 'security',
  });
  vi.spyOn(marketApi, 'quotes').mockImplementation(async (symbols) => symbols.map((s) => quote(s, 100)));
  vi.spyOn(marketApi, 'profile').mockImplementation(async (s) => profiles[s] ?? {});
  vi.spyOn(marketApi, 'news').mockResolvedValue([]);
  vi.spyOn(researchApi, 'fundamentals').mockResolvedValue({ valuation: { pe: 20 } } satisfies FundamentalsData);
  vi.spyOn(researchApi, 'screener').mockImplementation(async (params) =>
    params.sector === 'Consumer Staples' ? [{ symbol: 'ROG.SW', name: 'Roche Holding', industry: 'Pharma', marketCap: 2e11 }] : [],
  );
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  useAppStore.setState(initial);
  vi.restoreAllMocks();
});

async function settle() {
  for (let i = 0; i < 4; i++) {
    await act(async () => {
      await Promise.resolve();
    });
  }
}

const tabs = () => [...host.querySelectorAll('[role=tab]')].map((t) => t.textContent);
const tab = (label: string) => [...host.querySelectorAll<HTMLElement>('[role=tab]')].find((t) => t.textContent === label)!;

describe('SecurityPage', () => {
  it('opens a peer from the connections tab with that tab still selected', async () => {
    act(() => root.render(<SecurityPage />));
    await settle();
    expect(host.querySelector('h1')?.textContent).toBe('Nestlé S.A.');
    act(() => tab('Verbindungen').click());
    await settle();
    const row = [...host.querySelectorAll<HTMLElement>('button.grid-row')].find((b) => b.textContent?.includes('Roche'))!;
    act(() => row.click());
    await settle();
    expect(useAppStore.getState().symbol).toBe('ROG.SW');
    expect(host.querySelector('h1')?.textContent).toBe('Roche Holding');
    expect(tab('Verbindungen').getAttribute('aria-selected')).toBe('true');
  });

  it('gives an ETF only the overview, news and notes', async () => {
    useAppStore.setState({ symbol: 'CSSMI.SW' });
    vi.spyOn(researchApi, 'fundamentals').mockResolvedValue({ type: 'ETF' });
    act(() => root.render(<SecurityPage />));
    await settle();
    expect(tabs()).toEqual(['Überblick', 'News', 'Notizen']);
  });

  it('shows the own position in plain sums and the 52-week range', async () => {
    useAppStore.getState().addPositionTx({ symbol: 'NESN.SW', name: 'Nestlé', type: 'Common Stock', currency: 'CHF' }, { date: '2025-01-01', type: 'buy', quantity: 10, price: 100, fee: 0 });
    useAppStore.getState().addPositionTx({ symbol: 'NESN.SW', name: 'Nestlé', type: 'Common Stock', currency: 'CHF' }, { date: '2025-01-02', type: 'buy', quantity: 10, price: 120, fee: 0 });
    useAppStore.getState().addPositionTx({ symbol: 'NESN.SW', name: 'Nestlé', type: 'Common Stock', currency: 'CHF' }, { date: '2025-01-03', type: 'sell', quantity: 10, price: 130, fee: 0 });
    act(() => root.render(<SecurityPage />));
    await settle();
    const tiles = [...host.querySelectorAll('.figure-tile')].slice(0, 4).map((t) => t.querySelector('.value')?.textContent);
    expect(tiles).toEqual(['10', '110.00', '1’000.00', '−100.00']);
    expect(host.querySelector<HTMLElement>('.range52 .marker')?.style.left).toBe('50%');
  });

  it('keeps the symbol on the chosen watchlist and records a trade at the current price', async () => {
    const list = useAppStore.getState().addWatchlist('Schweiz');
    act(() => root.render(<SecurityPage />));
    await settle();
    const select = host.querySelector<HTMLSelectElement>('select[aria-label="Watchlist"]')!;
    act(() => {
      select.value = list;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    const toggle = () => [...host.querySelectorAll<HTMLButtonElement>('button')].find((b) => ['Zur Watchlist', 'Aus Liste'].includes(b.textContent ?? ''))!;
    expect(toggle().textContent).toBe('Zur Watchlist');
    act(() => toggle().click());
    expect(useAppStore.getState().watchlists.find((w) => w.id === list)?.symbols).toEqual(['NESN.SW']);
    expect(toggle().textContent).toBe('Aus Liste');
    act(() => [...host.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === 'Position erfassen')!.click());
    await settle();
    expect(document.body.textContent).toContain('NESN.SW erfassen');
    // The price field starts at the current price.
    expect([...document.querySelectorAll<HTMLInputElement>('[role=dialog] input')].map((i) => i.value)).toContain('100');
  });

  it('shows only the header and the sign-in prompt when signed out', async () => {
    useAppStore.setState({ device: { ...initial.device, account: undefined } });
    act(() => root.render(<SecurityPage />));
    await settle();
    expect(host.querySelector('h1')?.textContent).toBe('NESN.SW');
    expect(host.textContent).toContain('Anmelden für Marktdaten');
    expect(marketApi.quotes).not.toHaveBeenCalled();
  });
});

describe('links from service data', () => {
  it('open only http and https addresses, through the host', async () => {
    const { hostBridge } = await import('../../core/bridge');
    const open = vi.spyOn(hostBridge, 'openUrl').mockResolvedValue(undefined);
    vi.spyOn(researchApi, 'filings').mockResolvedValue({
      available: true,
      company: 'Nestlé <b>SA</b>',
      cik: '1',
      link: 'javascript:alert(1)',
      items: [
        { date: '2025-01-02', form: '10-K', description: 'Annual report', url: 'https://www.sec.gov/a' },
        { date: '2025-01-01', form: '8-K', description: 'Event', url: 'data:text/html,<script>1</script>' },
      ],
    });
    act(() => root.render(<SecurityPage />));
    await settle();
    act(() => tab('Filings').click());
    await settle();
    const links = [...host.querySelectorAll<HTMLAnchorElement>('.security-tab a')];
    expect(links.map((a) => a.getAttribute('href'))).toEqual(['https://www.sec.gov/a']);
    expect(host.textContent).toContain('Nestlé <b>SA</b> · CIK 1');
    expect(host.textContent).toContain('Event');
    act(() => links[0].click());
    expect(open).toHaveBeenCalledWith('https://www.sec.gov/a');
  });
});
