// The light figures of the business start page's cards.
import type { EarningsEvent } from '../charts/market-data';
import type { Position, PriceAlert, Watchlist } from '../core/types';
import { fxPairSymbol, type QuoteSource } from '../portfolio/fx';
import { HOLDINGS_RULES, holdingsValue } from '../portfolio/holdings';
import { isListedPosition } from '../portfolio/position-kinds';
import { ownSymbols } from './calendar-rules';

export interface PortfolioCard {
  readonly value: number;
  readonly change: number;
  /** Today's change as a fraction of yesterday's value; 0 when that is 0. */
  readonly changeFraction: number;
}

/** Positions valued lightly: no options, manual prices as entered, nothing without a rate. */
export function portfolioCard(positions: readonly Position[], currency: string, quotes: QuoteSource | undefined): PortfolioCard {
  const h = holdingsValue(positions, currency, quotes, HOLDINGS_RULES.businessStart);
  const base = h.total - h.dayChange;
  return { value: h.total, change: h.dayChange, changeFraction: base === 0 ? 0 : h.dayChange / base };
}

/** Every symbol the start page quotes: the strip, listed positions and their currencies' pairs. */
export function startQuoteSymbols(strip: readonly string[], positions: readonly Position[], currency: string): string[] {
  const out = new Set<string>(strip.map((s) => s.toUpperCase()));
  for (const p of positions) {
    if (isListedPosition(p) && p.symbol) out.add(p.symbol.toUpperCase());
    if (p.currency && p.currency !== currency) out.add(fxPairSymbol(p.currency, currency));
  }
  out.add('BTC-USD.CC');
  out.add('SSMI.INDX');
  return [...out];
}

/** This week's results of own titles. */
export function ownResults(events: readonly EarningsEvent[], watchlists: readonly Watchlist[], positions: readonly Position[]) {
  const own = ownSymbols(watchlists, positions);
  return events.filter((e) => own.has(e.symbol.toUpperCase()));
}

/** "Zahlen diese Woche: " and the first three tickers, or the generic line. */
export function calendarSubLine(results: readonly EarningsEvent[]): string {
  if (results.length === 0) return 'Unternehmenszahlen und Wirtschaftsdaten';
  return `Zahlen diese Woche: ${results
    .slice(0, 3)
    .map((e) => e.symbol.split('.')[0])
    .join(', ')}`;
}

export function distinctWatchSymbols(watchlists: readonly Watchlist[]): number {
  return new Set(watchlists.flatMap((w) => w.symbols.map((s) => s.toUpperCase()))).size;
}

export function alertCounts(alerts: readonly PriceAlert[]) {
  return {
    active: alerts.filter((a) => a.active).length,
    triggered: alerts.filter((a) => !a.active && a.triggeredAt).length,
  };
}
