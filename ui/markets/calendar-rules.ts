// The calendar's window, own titles and the dividend estimates from past payments.
import { addDays, parseDateText } from '../core/dates';
import type { DividendPayment, EarningsEvent } from '../charts/market-data';
import type { DateText, Position, Watchlist } from '../core/types';
import { costBasis } from '../portfolio/cost-basis';
import { isListedPosition } from '../portfolio/position-kinds';

/** The Monday of the week of `day` (a Sunday belongs to the week that started six days before). */
export function weekStart(day: DateText): DateText {
  const d = parseDateText(day);
  if (!d) return day;
  const weekday = new Date(Date.UTC(d.year, d.month - 1, d.day)).getUTCDay();
  return addDays(day, -((weekday + 6) % 7));
}

/** Watchlist and position symbols, upper-cased. */
export function ownSymbols(watchlists: readonly Watchlist[], positions: readonly Position[]): Set<string> {
  const out = new Set<string>();
  for (const w of watchlists) for (const s of w.symbols) out.add(s.toUpperCase());
  for (const p of positions) if (p.symbol) out.add(p.symbol.toUpperCase());
  return out;
}

/** Events grouped by their day (first ten characters), days ascending. */
export function byDay<T extends { readonly date: string }>(events: readonly T[]): [DateText, T[]][] {
  const groups = new Map<string, T[]>();
  for (const e of events) {
    const day = e.date.slice(0, 10);
    const list = groups.get(day) ?? [];
    list.push(e);
    groups.set(day, list);
  }
  return [...groups.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}

export function ownEvents(events: readonly EarningsEvent[], own: ReadonlySet<string>): EarningsEvent[] {
  return events.filter((e) => own.has(e.symbol.toUpperCase()));
}

const NON_DIVIDEND = /\.(cc|forex|indx|comm)$/i;

/** Titles that may pay dividends: listed positions and watchlist symbols, once each, at most 30. */
export function dividendTitles(positions: readonly Position[], watchlists: readonly Watchlist[]): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  const add = (s: string) => {
    const key = s.toUpperCase();
    if (!s || seen.has(key) || NON_DIVIDEND.test(s)) return;
    seen.add(key);
    out.push(s);
  };
  for (const p of positions) if (isListedPosition(p)) add(p.symbol);
  for (const w of watchlists) for (const s of w.symbols) add(s);
  return out.slice(0, 30);
}

export interface DividendEstimate {
  readonly symbol: string;
  readonly nextDate: DateText;
  readonly amount: number;
  readonly perYear: number;
  readonly holding: number;
  readonly currency: string;
}

/** The next payment, guessed from the rhythm of the last 365 days; sorted by that date. */
export function dividendEstimates(
  payments: Readonly<Record<string, readonly DividendPayment[]>>,
  positions: readonly Position[],
  today: DateText,
): DividendEstimate[] {
  const yearAgo = addDays(today, -365);
  const out: DividendEstimate[] = [];
  for (const [symbol, list] of Object.entries(payments)) {
    if (list.length === 0) continue;
    const recent = list.filter((p) => p.date.slice(0, 10) >= yearAgo);
    const last = list[list.length - 1];
    const count = Math.max(1, recent.length);
    const position = positions.find((p) => p.symbol.toUpperCase() === symbol.toUpperCase() && !p.option);
    out.push({
      symbol,
      nextDate: addDays(last.date.slice(0, 10), Math.round(365 / count)),
      amount: last.amount,
      perYear: recent.reduce((s, p) => s + p.amount, 0),
      holding: position ? costBasis(position).qty : 0,
      currency: position?.currency ?? '',
    });
  }
  return out.sort((a, b) => (a.nextDate < b.nextDate ? -1 : a.nextDate > b.nextDate ? 1 : 0));
}

/** Expected dividends over 12 months per currency; amounts in different currencies are never added. */
export function expectedByCurrency(estimates: readonly DividendEstimate[]): [string, number][] {
  const sums = new Map<string, number>();
  for (const e of estimates) {
    const v = e.holding * e.perYear;
    if (!(v > 0)) continue;
    sums.set(e.currency, (sums.get(e.currency) ?? 0) + v);
  }
  return [...sums.entries()].sort(([a], [b]) => a.localeCompare(b));
}

export const calendarCountries: Readonly<Record<string, string>> = {
  CH: 'Schweiz',
  US: 'USA',
  EU: 'Eurozone',
  DE: 'Deutschland',
  CN: 'China',
  JP: 'Japan',
  GB: 'Grossbritannien',
  FR: 'Frankreich',
};
