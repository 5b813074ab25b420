import { describe, expect, it } from 'vitest';
import type { Position } from '../core/types';
import { dayNarrative, regionOf, signedAmount } from './portfolio-figures';
import type { PositionRow } from './valuation';

const position = (symbol: string, over: Partial<Position> = {}): Position => ({
  id: symbol, symbol, name: symbol, type: 'Common Stock', currency: 'CHF', txs: [], ...over,
});

const row = (p: Position, dayChange: number, fxEffect = 0): PositionRow => ({
  position: p, kind: 'listed', qty: 1, cost: 0, avg: 0, multiplier: 1, rate: 1, fxChange: 0, price: 1, change: 0,
  value: 1000, invested: 1000, pl: 0, plPct: 0, dayChange, fxEffect,
});

describe('region of a position', () => {
  it.each([
    [position('VT.US', { type: 'ETF', name: 'Vanguard Total World Stock' }), 'Welt'],
    [position('NESN.SW'), 'Schweiz'],
    [position('XAUUSD.FOREX'), 'Global'],
    [position('BTC-USD.CC', { type: 'Crypto' }), 'Krypto (global)'],
    [position('XYZ'), 'XYZ'],
    [position('SAP.XETRA'), 'Deutschland'],
    [position('PE', { manualPrice: 100 }), 'Privatmarkt'],
    [position('NVDA-C200', { option: { underlying: 'NVDA.US', right: 'call', strike: 200, expiry: '2027-06-18', multiplier: 100 } as Position['option'] }), 'USA'],
  ])('%#: %s', (p, region) => {
    expect(regionOf(p)).toBe(region);
  });
});

describe('signed amounts', () => {
  it.each([
    [0.003, '0'],
    [-0.005, '\u22120'],
    [1234.4, '+1\u2019234'],
    [-1234.6, '\u22121\u2019235'],
  ])('%d shows as %s', (v, text) => {
    expect(signedAmount(v)).toBe(text);
  });
});

describe('day narrative', () => {
  const usd = position('AAPL.US', { name: 'Apple', currency: 'USD' });
  it('names the exchange rates when they explain a good part of the move', () => {
    const text = dayNarrative([row(usd, -100, -30)], -100, -0.01, 'CHF', undefined).join(' ');
    expect(text).toContain('Ihr Portfolio ist heute um 100 CHF (1.00 %) gefallen.');
    expect(text).toContain('Den grössten Einfluss hatte Apple mit \u2212100 CHF.');
    expect(text).toContain('Wechselkurse kosteten \u221230 CHF');
    expect(dayNarrative([row(usd, -100, -10)], -100, -0.01, 'CHF', undefined).join(' ')).not.toContain('Wechselkurse');
  });

  it('adds the quote change of the biggest mover and ends with the count of rising positions', () => {
    const quotes = new Map([['NESN.SW', { symbol: 'NESN.SW', price: 90, changePct: 1.234 }]]);
    const text = dayNarrative([row(position('NESN.SW', { name: 'Nestlé' }), 50), row(position('NOVN.SW'), -20)], 30, 0.003, 'CHF', quotes as never);
    expect(text).toContain('Den grössten Einfluss hatte Nestlé (+1.23 %) mit +50 CHF.');
    expect(text[text.length - 1]).toBe('1 von 2 Positionen liegen im Plus.');
  });

  it('still ends with 0 of 0 without movers', () => {
    expect(dayNarrative([], 0, 0, 'CHF', undefined)).toEqual([
      'Ihr Portfolio ist heute um 0 CHF (0.00 %) gestiegen.',
      '0 von 0 Positionen liegen im Plus.',
    ]);
  });
});
