// Small record builders shared by the portfolio engine tests.
import type { Candle, Quote } from '../charts/market-types';
import type { OptionTerms, Position, PositionTx } from '../core/types';

let seq = 0;

export function tx(date: string, type: 'buy' | 'sell', quantity: number, price: number, fee = 0): PositionTx {
  return { id: `t${++seq}`, date, type, quantity, price, fee };
}

export function listed(symbol: string, txs: PositionTx[], currency = 'CHF'): Position {
  return { id: `p-${symbol}`, symbol, name: symbol, type: 'Common Stock', currency, txs };
}

export function manual(symbol: string, manualPrice: number, txs: PositionTx[], currency = 'CHF'): Position {
  return { id: `p-${symbol}`, symbol, name: symbol, type: 'Private Equity', currency, txs, manualPrice };
}

export function option(terms: Partial<OptionTerms> & Pick<OptionTerms, 'underlying'>, txs: PositionTx[], currency = 'USD'): Position {
  const option: OptionTerms = { right: 'call', strike: 100, expiry: '2026-12-31', multiplier: 100, ...terms };
  return { id: `p-opt-${++seq}`, symbol: `${terms.underlying}-opt`, name: 'Option', type: 'Option', currency, txs, option };
}

export function quote(symbol: string, price: number, extra: Partial<Quote> = {}): Quote {
  return { symbol, price, change: 0, changePct: 0, prevClose: price, currency: 'CHF', time: 0, ...extra };
}

export function quotes(...qs: Quote[]): Map<string, Quote> {
  return new Map(qs.map((q) => [q.symbol.toUpperCase(), q]));
}

/** A daily candle at 21:00 UTC of the given date (a US close), so the UTC date is that day. */
export function bar(date: string, close: number, hourUtc = 21): Candle {
  const [y, m, d] = date.split('-').map(Number);
  return { t: Date.UTC(y, m - 1, d, hourUtc), o: close, h: close, l: close, c: close, v: 0 };
}
