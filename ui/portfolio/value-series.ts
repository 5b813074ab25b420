// Value of the holdings over time: quantities held on each trading day, that day's close
// (or the last one before), at today's exchange rates. Options never count.
import type { Candle } from '../charts/market-types';
import type { Position } from '../core/types';
import { applyEntry, datedEntries, type BasisState } from './cost-basis';
import { isManualPosition, isOptionPosition, contractMultiplier } from './position-kinds';
import { historyOf, type HistorySource } from './valuation';

const DAY_MS = 86_400_000;

/** Current rate of each currency into the reference currency. */
export type RateSource = ReadonlyMap<string, number | undefined> | Readonly<Record<string, number | undefined>>;

function rateOf(rates: RateSource, ccy: string): number | undefined {
  const r = rates instanceof Map ? rates.get(ccy) : Object.prototype.hasOwnProperty.call(rates, ccy) ? (rates as Record<string, number | undefined>)[ccy] : undefined;
  return typeof r === 'number' && Number.isFinite(r) && r > 0 ? r : undefined;
}

function dayText(day: number): string {
  return new Date(day * DAY_MS).toISOString().slice(0, 10);
}

/** Daily points of the portfolio's value as flat candles at 00:00 UTC; days worth nothing are left out. */
export function portfolioValueSeries(
  positions: readonly Position[],
  rates: RateSource,
  histories: HistorySource,
): Candle[] {
  // The axis is the union of the UTC days of all histories; each symbol's closes are laid out
  // along it (NaN where that market did not trade), so the walk below is index arithmetic.
  const symbols = histories instanceof Map ? [...histories.keys()] : Object.keys(histories);
  const daySet = new Set<number>();
  for (const s of symbols) {
    for (const c of historyOf(histories, s) ?? []) {
      if (Number.isFinite(c.t) && Number.isFinite(c.c)) daySet.add(Math.floor(c.t / DAY_MS));
    }
  }
  const days = Float64Array.from(daySet).sort();
  const indexOfDay = new Map<number, number>();
  days.forEach((d, i) => indexOfDay.set(d, i));
  const dates = Array.from(days, dayText);
  const totals = new Float64Array(days.length);

  const closesBySymbol = new Map<string, Float64Array>();
  const closesOf = (symbol: string): Float64Array => {
    let closes = closesBySymbol.get(symbol);
    if (closes) return closes;
    closes = new Float64Array(days.length).fill(Number.NaN);
    for (const c of historyOf(histories, symbol) ?? []) {
      if (!Number.isFinite(c.t) || !Number.isFinite(c.c)) continue;
      closes[indexOfDay.get(Math.floor(c.t / DAY_MS))!] = c.c;
    }
    closesBySymbol.set(symbol, closes);
    return closes;
  };

  for (const p of positions) {
    if (p == null || typeof p !== 'object' || isOptionPosition(p)) continue;
    const rate = rateOf(rates, p.currency);
    if (rate === undefined) continue;
    const entries = datedEntries(p);
    if (entries.length === 0) continue;
    const m = contractMultiplier(p);
    const manual = isManualPosition(p);
    const closes = manual ? undefined : closesOf(p.symbol);
    const state: BasisState = { qty: 0, cost: 0 };
    let next = 0;
    let last: number | undefined;
    // One walk over the entries along the dates: each entry is applied once, when its date is reached.
    for (let i = 0; i < days.length; i++) {
      const date = dates[i];
      while (next < entries.length && entries[next].date <= date) applyEntry(state, entries[next++], m);
      if (manual) {
        if (entries[0].date <= date) totals[i] += state.qty * p.manualPrice! * rate;
      } else {
        const close = closes![i];
        if (close === close) last = close; // not NaN: that market closed on this day
        if (last !== undefined) totals[i] += state.qty * last * rate;
      }
    }
  }

  const out: Candle[] = [];
  for (let i = 0; i < days.length; i++) {
    const v = totals[i];
    if (v > 0) out.push({ t: days[i] * DAY_MS, o: v, h: v, l: v, c: v, v: 0 });
  }
  return out;
}
