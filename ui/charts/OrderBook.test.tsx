// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../core/store';
import { marketApi, type OrderBookPayload } from './market-data';
import * as marketData from './market-data';
import { OrderBook } from './OrderBook';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
const initial = useAppStore.getState();

beforeEach(() => {
  vi.useFakeTimers();
  useAppStore.setState({ device: { ...initial.device, account: { email: 'a@example.ch' } } });
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  useAppStore.setState(initial);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function show(book: OrderBookPayload, demo: boolean) {
  vi.spyOn(marketData, 'getMarketDemoFlag').mockReturnValue(demo);
  const get = vi.spyOn(marketApi, 'orderbook').mockResolvedValue(book);
  act(() => root.render(<OrderBook symbol="BTC-USD.CC" />));
  await act(async () => {
    await Promise.resolve();
  });
  return get;
}

const figures = () => [...host.querySelectorAll('.figure-tile')].map((t) => [t.querySelector('.label')?.textContent, t.querySelector('.value')?.textContent]);

describe('OrderBook', () => {
  it('shows an empty side as such, without a mid, and says where demonstration figures come from', async () => {
    await show({ available: true, bids: [{ price: 99, volume: 1.5 }], asks: [], spread: null, source: 'Demo', pair: 'XBT/USD' }, true);
    expect(figures()).toEqual([
      ['Mittelkurs', '–'],
      ['Spread', '–'],
      ['Kaufinteresse', '100 %'],
      ['Quelle', 'Demo · XBT/USD'],
    ]);
    expect(host.textContent).toContain('Keine Verkaufsaufträge.');
    expect(host.textContent).not.toContain('NaN');
    expect(host.textContent).toContain('Demodaten, alle 3 Sekunden aktualisiert.');
    expect(host.textContent).not.toContain('Kraken');
  });

  it('shows mid, spread in basis points and the live note outside demonstration mode, refreshed every 3 s', async () => {
    const get = await show(
      { available: true, bids: [{ price: 99, volume: 1 }], asks: [{ price: 101, volume: 3 }], spread: 2, source: 'Kraken', pair: 'XBT/USD' },
      false,
    );
    expect(figures().slice(0, 3)).toEqual([
      ['Mittelkurs', '100.0'],
      ['Spread', '2.00 (200.0 bp)'],
      ['Kaufinteresse', '25 %'],
    ]);
    expect(host.textContent).toContain('Live-Daten der Börse Kraken, alle 3 Sekunden aktualisiert.');
    await act(async () => {
      vi.advanceTimersByTime(3_000);
      await Promise.resolve();
    });
    expect(get).toHaveBeenCalledTimes(2);
  });

  it('shows the reason when no book is available', async () => {
    await show({ available: false, reason: 'Nur für Krypto verfügbar.', bids: [], asks: [] }, true);
    expect(host.textContent).toBe('Nur für Krypto verfügbar.');
  });
});
