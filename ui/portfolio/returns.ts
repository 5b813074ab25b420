// Time- and money-weighted returns of the book. The simple return (gain / invested) mixes the
// manager's choice of securities with the client's timing of deposits; the time-weighted return
// removes the timing, the money-weighted return (internal rate) measures the money actually put in.
import type { Candle } from '../charts/market-types';
import type { DateText, Position } from '../core/types';
import { contractMultiplier } from './position-kinds';

export interface CashFlow {
  readonly date: DateText;
  /** Money put into the book (buys) positive, taken out (sales) negative, in the reference currency. */
  readonly amount: number;
}

const DAY_MS = 86_400_000;
const dayOf = (date: DateText) => Math.floor(Date.parse(`${date}T00:00:00Z`) / DAY_MS);

/** Buys and sales at their trade prices and fees, converted with `rateOf`; positions without a rate are left out. */
export function portfolioFlows(positions: readonly Position[], rateOf: (p: Position) => number | undefined): CashFlow[] {
  const flows: CashFlow[] = [];
  for (const p of positions) {
    const rate = rateOf(p);
    if (rate === undefined) continue;
    const m = contractMultiplier(p);
    for (const tx of p.txs) {
      const gross = tx.quantity * tx.price * m;
      flows.push({ date: tx.date, amount: (tx.type === 'buy' ? gross + tx.fee : -(gross - tx.fee)) * rate });
    }
  }
  return flows.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/**
 * Chains the daily returns of the value series with each day's flows taken out:
 * r = (value − flows of the day) / previous value − 1. Undefined with fewer than two days.
 */
export function timeWeightedReturn(series: readonly Candle[], flows: readonly CashFlow[]): number | undefined {
  if (series.length < 2) return undefined;
  let growth = 1;
  let f = 0;
  const firstDay = Math.floor(series[0].t / DAY_MS);
  while (f < flows.length && dayOf(flows[f].date) <= firstDay) f++;
  for (let i = 1; i < series.length; i++) {
    const day = Math.floor(series[i].t / DAY_MS);
    let flow = 0;
    while (f < flows.length && dayOf(flows[f].date) <= day) flow += flows[f++].amount;
    const before = series[i - 1].c;
    if (before > 0) growth *= (series[i].c - flow) / before;
  }
  return growth - 1;
}

/** The yearly rate at which the flows grow into today's value (internal rate of return); undefined when there is none. */
export function moneyWeightedReturn(flows: readonly CashFlow[], value: number, today: DateText): number | undefined {
  if (flows.length === 0 || !Number.isFinite(value)) return undefined;
  const t0 = dayOf(flows[0].date);
  const end = dayOf(today);
  if (end - t0 < 1) return undefined;
  // From the investor's side: deposits are paid, today's value is received.
  const cash = [...flows.map((fl) => ({ years: (dayOf(fl.date) - t0) / 365, amount: -fl.amount })), { years: (end - t0) / 365, amount: value }];
  const npv = (r: number) => cash.reduce((s, c) => s + c.amount / Math.pow(1 + r, c.years), 0);
  let lo = -0.9999;
  let hi = 100;
  let flo = npv(lo);
  if (!Number.isFinite(flo) || Math.sign(flo) === Math.sign(npv(hi))) return undefined;
  for (let i = 0; i < 200 && hi - lo > 1e-12; i++) {
    const mid = (lo + hi) / 2;
    const fm = npv(mid);
    if (Math.sign(fm) === Math.sign(flo)) {
      lo = mid;
      flo = fm;
    } else hi = mid;
  }
  return (lo + hi) / 2;
}
