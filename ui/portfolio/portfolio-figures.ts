// Figures of the business portfolio page beyond the valuation itself: regions, allocation lists,
// the day narrative and each position's contribution over a period.
import type { Candle, Quote } from '../charts/market-types';
import { formatNumber } from '../core/format';
import type { Position } from '../core/types';
import { fxPairSymbol, quoteOf, type QuoteSource } from './fx';
import { isListedPosition, isManualPosition } from './position-kinds';
import type { PositionRow } from './valuation';

const MINUS = '\u2212';

const COUNTRIES: Readonly<Record<string, string>> = {
  SW: 'Schweiz',
  US: 'USA',
  XETRA: 'Deutschland',
  F: 'Deutschland',
  LSE: 'Grossbritannien',
  PA: 'Frankreich',
  AS: 'Niederlande',
  MI: 'Italien',
  MC: 'Spanien',
  TO: 'Kanada',
  T: 'Japan',
  HK: 'Hongkong',
};

function regionOfSymbol(symbol: string, type: string, name: string): string {
  const dot = symbol.lastIndexOf('.');
  const suffix = (dot < 0 ? symbol : symbol.slice(dot + 1)).toUpperCase();
  if (suffix === 'CC') return 'Krypto (global)';
  if (suffix === 'FOREX' || suffix === 'COMM') return 'Global';
  if (/etf/i.test(type) && /world|welt|total/i.test(name)) return 'Welt';
  return COUNTRIES[suffix] ?? suffix;
}

export function regionOf(p: Position): string {
  if (p.option) return regionOfSymbol(p.option.underlying, '', '');
  if (isManualPosition(p)) return 'Privatmarkt';
  return regionOfSymbol(p.symbol, p.type, p.name);
}

/** "+1’234", "−0", "0": the sign only beyond ±0.004, then the absolute amount. */
export function signedAmount(value: number, decimals = 0): string {
  if (!Number.isFinite(value)) return '\u2013';
  const sign = value > 0.004 ? '+' : value < -0.004 ? MINUS : '';
  return sign + formatNumber(Math.abs(value), decimals);
}

/** Symbols to quote: listed securities, option underlyings and the pairs of foreign currencies. */
export function portfolioQuoteSymbols(positions: readonly Position[], currency: string): string[] {
  const out = new Set<string>();
  for (const p of positions) {
    if (isListedPosition(p)) out.add(p.symbol);
    if (p.option) out.add(p.option.underlying);
  }
  for (const p of positions) if (p.currency !== currency) out.add(fxPairSymbol(p.currency, currency));
  return [...out];
}

export interface AllocationLine {
  readonly key: string;
  readonly sum: number;
  /** Share of the total, null when the total is 0. */
  readonly share: number | null;
}

export function allocation(rows: readonly PositionRow[], keyOf: (row: PositionRow) => string, total: number): AllocationLine[] {
  const sums = new Map<string, number>();
  for (const r of rows) {
    const key = keyOf(r);
    sums.set(key, (sums.get(key) ?? 0) + (r.value ?? 0));
  }
  return [...sums]
    .map(([key, sum]) => ({ key, sum, share: total !== 0 ? sum / total : null }))
    .sort((a, b) => b.sum - a.sum);
}

const pct = (fraction: number, decimals: number) => `${formatNumber(Math.abs(fraction * 100), decimals)} %`;

/** Valued rows that moved today, largest move first. */
export function movers(rows: readonly PositionRow[]): PositionRow[] {
  return rows
    .filter((r) => r.dayChange !== undefined && Number.isFinite(r.dayChange) && r.dayChange !== 0)
    .sort((a, b) => Math.abs(b.dayChange!) - Math.abs(a.dayChange!));
}

/** FX effect of today over the positions held in other currencies. */
export function fxEffectOf(rows: readonly PositionRow[], currency: string): number {
  return rows.reduce((s, r) => (r.position.currency !== currency ? s + r.fxEffect : s), 0);
}

/**
 * Today's move in plain sentences (German, each translated on its own): the total, the biggest
 * influence, exchange rates when they mattered, and how many positions rose.
 */
export function dayNarrative(
  rows: readonly PositionRow[],
  dayChange: number,
  dayChangePct: number,
  currency: string,
  quotes: QuoteSource | undefined,
): string[] {
  const out: string[] = [];
  const amount = `${formatNumber(Math.abs(dayChange), 0)} ${currency}`;
  out.push(
    dayChange >= 0
      ? `Ihr Portfolio ist heute um ${amount} (${pct(dayChangePct, 2)}) gestiegen.`
      : `Ihr Portfolio ist heute um ${amount} (${pct(dayChangePct, 2)}) gefallen.`,
  );
  const moved = movers(rows);
  const first = moved[0];
  if (first) {
    const q: Quote | undefined = quoteOf(quotes, first.position.option?.underlying ?? first.position.symbol);
    const change = q?.changePct;
    const quote =
      typeof change === 'number' && Number.isFinite(change) ? ` (${change >= 0 ? '+' : MINUS}${formatNumber(Math.abs(change), 2)} %)` : '';
    out.push(`Den grössten Einfluss hatte ${first.position.name}${quote} mit ${signedAmount(first.dayChange!)} ${currency}.`);
  }
  const fx = fxEffectOf(rows, currency);
  if (Math.abs(fx) > 0.15 * Math.abs(dayChange) && Math.abs(fx) > 1) {
    out.push(
      fx < 0
        ? `Wechselkurse kosteten ${signedAmount(fx)} ${currency} – ein stärkerer Franken drückt den Wert der Fremdwährungspositionen.`
        : `Wechselkurse trugen ${signedAmount(fx)} ${currency} bei.`,
    );
  }
  const up = moved.filter((r) => r.dayChange! > 0).length;
  out.push(`${up} von ${moved.length} Positionen liegen im Plus.`);
  return out;
}

export interface PeriodContribution {
  readonly row: PositionRow;
  readonly amount: number;
  readonly percent: number | undefined;
}

/** Each listed position's gain over the range, from the first close on or after its first entry. */
export function periodContribution(rows: readonly PositionRow[], histories: Readonly<Record<string, readonly Candle[] | undefined>>): PeriodContribution[] {
  return rows
    .filter((r) => r.kind === 'listed')
    .map((row) => {
      const candles = histories[row.position.symbol] ?? [];
      if (candles.length === 0) return { row, amount: 0, percent: undefined };
      const firstDate = row.position.txs[0]?.date ?? '';
      const startCandle = candles.find((c) => new Date(c.t).toISOString().slice(0, 10) >= firstDate) ?? candles[0];
      const end = candles[candles.length - 1].c;
      const start = startCandle.c;
      return {
        row,
        amount: row.qty * (end - start) * (row.rate ?? 0),
        percent: start > 0 ? end / start - 1 : undefined,
      };
    })
    .sort((a, b) => Math.abs(b.amount) - Math.abs(a.amount));
}
