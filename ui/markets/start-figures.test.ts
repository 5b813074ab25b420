import { describe, expect, it } from 'vitest';
import type { Quote } from '../charts/market-types';
import type { Position, PriceAlert } from '../core/types';
import { alertCounts, calendarSubLine, ownResults, portfolioCard, startQuoteSymbols } from './start-figures';

const q = (symbol: string, price: number, change = 0): Quote => ({ symbol, price, change, changePct: 0, prevClose: price - change, currency: '', time: 0 });
const pos = (symbol: string, currency: string, qty: number, extra: Partial<Position> = {}): Position => ({
  id: symbol, symbol, name: symbol, type: 'Common Stock', currency,
  txs: [{ id: 't', date: '2026-01-05', type: 'buy', quantity: qty, price: 1, fee: 0 }],
  ...extra,
});

describe('business start figures', () => {
  const positions = [
    pos('NESN.SW', 'CHF', 10),
    pos('AAPL.US', 'USD', 2),
    pos('SAP.XETRA', 'EUR', 5), // no EUR/CHF quote: left out
    pos('PE', 'CHF', 1, { manualPrice: 500 }),
    pos('OPT', 'CHF', 1, { option: { underlying: 'NESN.SW', right: 'call', strike: 90, expiry: '2027-06-18', multiplier: 100 } }),
  ];
  const quotes = new Map([
    ['NESN.SW', q('NESN.SW', 100, 2)],
    ['AAPL.US', q('AAPL.US', 200, -5)],
    ['USDCHF.FOREX', q('USDCHF.FOREX', 0.9)],
    ['SAP.XETRA', q('SAP.XETRA', 150, 1)],
    ['OPT', q('OPT', 999, 9)],
  ]);

  it('values listed and manual positions, never options, and leaves out those without a rate', () => {
    const card = portfolioCard(positions, 'CHF', quotes);
    expect(card.value).toBeCloseTo(10 * 100 + 2 * 200 * 0.9 + 500);
    expect(card.change).toBeCloseTo(10 * 2 + 2 * -5 * 0.9);
    expect(card.changeFraction).toBeCloseTo(card.change / (card.value - card.change));
  });

  it('counts only manual positions while no quotes are loaded', () => {
    expect(portfolioCard(positions, 'CHF', undefined)).toEqual({ value: 500, change: 0, changeFraction: 0 });
  });

  it('quotes the strip, listed positions and the pairs of foreign currencies', () => {
    const symbols = startQuoteSymbols(['SSMI.INDX', 'XAUUSD.FOREX'], positions, 'CHF');
    expect(symbols).toEqual(['SSMI.INDX', 'XAUUSD.FOREX', 'NESN.SW', 'AAPL.US', 'USDCHF.FOREX', 'SAP.XETRA', 'EURCHF.FOREX', 'BTC-USD.CC']);
  });

  it('names this week’s results of own titles, or the generic line without any', () => {
    const events = [
      { symbol: 'nesn.sw', date: '2026-12-15' },
      { symbol: 'MSFT.US', date: '2026-12-16' },
      { symbol: 'AAPL.US', date: '2026-12-17' },
    ];
    const own = ownResults(events, [{ id: 'w', name: 'W', symbols: ['AAPL.US'] }], positions);
    expect(own.map((e) => e.symbol)).toEqual(['nesn.sw', 'AAPL.US']);
    expect(calendarSubLine(own)).toBe('Zahlen diese Woche: nesn, AAPL');
    expect(calendarSubLine([])).toBe('Unternehmenszahlen und Wirtschaftsdaten');
  });

  it('counts active and triggered alerts', () => {
    const alert = (active: boolean, triggeredAt?: string) => ({ active, triggeredAt }) as PriceAlert;
    expect(alertCounts([alert(true), alert(false, '2026-12-01T10:00:00Z'), alert(false)])).toEqual({ active: 1, triggered: 1 });
  });
});
