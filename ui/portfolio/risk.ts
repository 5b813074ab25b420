// The risk of the listed part of the book from one year of daily closes at today's weights, and
// the effect of five instant shocks on the whole book.
import type { Candle } from '../charts/market-types';
import { contractMultiplier } from './position-kinds';
import { alignedReturns, correlation, covariance, historicalVarEs, maxDrawdown, mean } from './risk-stats';
import { historyOf, type HistorySource, type PositionRow } from './valuation';
import { annualisedVolatility } from './volatility';

export interface RiskContribution {
  readonly row: PositionRow;
  readonly w: number;
  readonly vol: number | undefined;
  readonly share: number;
}

export interface RiskAnalysis {
  /** Null where the book's total is too close to zero for weights to mean anything. */
  readonly vol: number | null;
  readonly beta: number | null;
  readonly sharpe: number | null;
  readonly dd: number | null;
  /** Amounts in the reference currency. */
  readonly var: number | null;
  readonly es: number | null;
  readonly effN: number | null;
  readonly maxW: number | null;
  readonly contrib: readonly RiskContribution[];
  readonly corr: readonly (readonly number[])[];
  readonly labels: readonly string[];
  /** Listed positions left out because they have no value (no quote or rate). */
  readonly unvalued: readonly PositionRow[];
  /** The total of the rows used was zero, negative or tiny against their gross value. */
  readonly unstableTotal: boolean;
  /** Number of common trading days' returns used. */
  readonly returns: number;
}

export type RiskOutcome =
  | { readonly kind: 'analysis'; readonly analysis: RiskAnalysis }
  | { readonly kind: 'none'; readonly unvalued: readonly PositionRow[] };

const MIN_RETURNS = 30;
/** A net total below this share of the gross value (short positions) makes weights meaningless. */
const STABLE_TOTAL_SHARE = 0.05;

/** "BTC" for "BTC-USD.CC", "NESN" for "NESN.SW". */
export const corrLabel = (symbol: string) => symbol.split('.')[0].split('-')[0];

export function analyseRisk(
  rows: readonly PositionRow[],
  histories: HistorySource,
  benchmark: readonly Candle[] | undefined,
): RiskOutcome {
  const listed = rows.filter((r) => r.kind === 'listed');
  const unvalued = listed.filter((r) => r.value === undefined || !Number.isFinite(r.value));
  const used = listed.filter((r) => r.value !== undefined && Number.isFinite(r.value) && r.value !== 0);
  const candles = used.map((r) => historyOf(histories, r.position.symbol) ?? []);
  if (used.length === 0 || candles.some((c) => c.length < 2)) return { kind: 'none', unvalued };
  const { days, returns } = alignedReturns(candles);
  if (days.length < MIN_RETURNS) return { kind: 'none', unvalued };

  const values = used.map((r) => r.value!);
  const total = values.reduce((s, v) => s + v, 0);
  const gross = values.reduce((s, v) => s + Math.abs(v), 0);
  if (total === 0) return { kind: 'none', unvalued };
  const unstableTotal = !(total > STABLE_TOTAL_SHARE * gross);

  // The day's profit or loss in money needs no weights, so VaR and ES hold even for a net short book.
  const pnl = days.map((_, k) => values.reduce((s, v, i) => s + v * returns[i][k], 0));
  const tail = historicalVarEs(pnl.map((p) => p / Math.abs(total)));
  const varEs = tail && { var: tail.var * Math.abs(total), es: tail.es * Math.abs(total) };

  const rowVols = returns.map((r) => annualisedVolatility(r));
  const labels = used.slice(0, 10).map((r) => corrLabel(r.position.symbol));
  const top = returns.slice(0, 10);
  const corr = top.map((a) => top.map((b) => correlation(a, b)));

  if (unstableTotal) {
    return {
      kind: 'analysis',
      analysis: {
        vol: null,
        beta: null,
        sharpe: null,
        dd: null,
        var: varEs?.var ?? null,
        es: varEs?.es ?? null,
        effN: null,
        maxW: null,
        contrib: used.map((row, i) => ({ row, w: Number.NaN, vol: rowVols[i], share: Number.NaN })),
        corr,
        labels,
        unvalued,
        unstableTotal,
        returns: days.length,
      },
    };
  }

  const w = values.map((v) => v / total);
  const port = pnl.map((p) => p / total);
  const vol = annualisedVolatility(port) ?? null;
  const portVar = covariance(port, port);
  let path = 1;
  const pathValues = port.map((r) => (path *= 1 + r));

  const contrib = used
    .map((row, i) => ({
      row,
      w: w[i],
      vol: rowVols[i],
      share: portVar > 0 ? (w[i] * covariance(returns[i], port)) / portVar : 0,
    }))
    .sort((a, b) => b.share - a.share);

  return {
    kind: 'analysis',
    analysis: {
      vol,
      beta: betaTo(port, days, benchmark),
      sharpe: vol ? (mean(port) * 252) / vol : null,
      dd: maxDrawdown([1, ...pathValues]),
      var: varEs?.var ?? null,
      es: varEs?.es ?? null,
      effN: 1 / w.reduce((s, x) => s + x * x, 0),
      maxW: Math.max(...w),
      contrib,
      corr,
      labels,
      unvalued,
      unstableTotal,
      returns: days.length,
    },
  };
}

/** Beta over the book's common days; null when the benchmark did not trade on all of them. */
function betaTo(port: readonly number[], days: readonly number[], benchmark: readonly Candle[] | undefined): number | null {
  if (!benchmark || benchmark.length < 2) return null;
  // The benchmark's closes on the book's days (and the day before the first return).
  const byDay = new Map<number, number>();
  for (const c of benchmark) if (Number.isFinite(c.c) && c.c > 0) byDay.set(Math.floor(c.t / 86_400_000), c.c);
  const bench: number[] = [];
  let prev: number | undefined = undefined;
  const firstDay = days[0];
  for (const [d, c] of [...byDay].sort((a, b) => a[0] - b[0])) if (d < firstDay) prev = c;
  if (prev === undefined) return null;
  for (const d of days) {
    const c = byDay.get(d);
    if (c === undefined) return null;
    bench.push(c / prev - 1);
    prev = c;
  }
  const v = covariance(bench, bench);
  return v > 0 ? covariance(port, bench) / v : null;
}

/** Type words as the service and the entry dialogs write them, in every language the product stores. */
const EQUITY_WORDS = ['stock', 'etf', 'index', 'fund', 'fonds', 'aktie', 'action', 'azion'];
const CRYPTO_WORDS = ['crypto', 'krypto'];
const has = (type: string, words: readonly string[]) => {
  const t = type.toLowerCase();
  return words.some((w) => t.includes(w));
};

export interface ShockScenario {
  /** German label; "{0}" stands for the reference currency. */
  readonly label: string;
  readonly effect: number;
}

/** Option factor: delta × −20 % of the underlying, per unit of the option's own price. */
function optionEquityFactor(row: PositionRow, underlyingPrice: number | undefined): number {
  const delta = row.opt?.delta ?? 0;
  const unit = row.price && row.price !== 0 ? row.price : 1;
  return delta * -0.2 * ((underlyingPrice ?? 0) / unit);
}

export function shockScenarios(
  rows: readonly PositionRow[],
  currency: string,
  underlyingPrice: (row: PositionRow) => number | undefined,
): ShockScenario[] {
  const effect = (factor: (row: PositionRow) => number) =>
    rows.reduce((s, row) => {
      const value = row.value !== undefined && Number.isFinite(row.value) ? row.value : 0;
      return s + value * factor(row);
    }, 0);
  return [
    {
      label: 'Aktien −20 %',
      effect: effect((r) =>
        r.kind === 'option' ? optionEquityFactor(r, underlyingPrice(r)) : has(r.position.type, EQUITY_WORDS) ? -0.2 : 0,
      ),
    },
    { label: 'USD −10 % zum {0}', effect: effect((r) => (currency !== 'USD' && r.position.currency === 'USD' ? -0.1 : 0)) },
    { label: 'EUR −10 % zum {0}', effect: effect((r) => (currency !== 'EUR' && r.position.currency === 'EUR' ? -0.1 : 0)) },
    { label: 'Krypto −50 %', effect: effect((r) => (has(r.position.type, CRYPTO_WORDS) ? -0.5 : 0)) },
    { label: 'Privatmarkt −15 %', effect: effect((r) => (r.kind === 'manual' ? -0.15 : 0)) },
  ];
}

/** Delta exposure of an option row in shares (delta × contracts × multiplier). */
export const deltaShares = (row: PositionRow) => (row.opt?.delta ?? 0) * row.qty * contractMultiplier(row.position);
