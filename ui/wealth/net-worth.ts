// Net worth: accounts, securities, other assets and debts in the reference currency, the
// ratios the wealth page shows and the twelve-month development.
import type { Account, Asset, DateText, MonthText, PersistedDocument, Position, Transaction } from '../core/types';
import type { Candle } from '../charts/market-types';
import { accountBalances, type Balances } from '../household/balances';
import { lastMonths, monthRange, monthStats } from '../household/month-stats';
import type { KnownRates, QuoteSource } from '../portfolio/fx';
import { fxPairSymbol } from '../portfolio/fx';
import { HOLDINGS_RULES, holdingsValue } from '../portfolio/holdings';
import { isListedPosition } from '../portfolio/position-kinds';
import { ASSET_KINDS, isDebtKind } from './assets';
import { readTyped } from './numbers';

export interface NetWorthInput {
  readonly accounts: readonly Account[];
  readonly transactions: readonly Transaction[];
  readonly positions: readonly Position[];
  readonly assets: readonly Asset[];
  readonly currency: string;
  /** Any edition other than "business" leaves manually valued positions out. */
  readonly edition: string;
}

export interface NetWorthSummary {
  readonly balances: Balances;
  readonly accounts: readonly Account[];
  readonly liquid: number;
  readonly pensionAcc: number;
  readonly depot: number;
  /** Every counted position was valued at a current price and rate. */
  readonly depotLive: boolean;
  /** Some position was converted with a remembered rate. */
  readonly depotStaleRates: boolean;
  /** Currencies whose positions are left out of `depot` (and `net`) for want of any rate. */
  readonly depotMissingRates: readonly string[];
  readonly assets: number;
  readonly debts: number;
  readonly net: number;
}

const value = (a: Asset): number => (typeof a.value === 'number' && Number.isFinite(a.value) ? a.value : 0);

/** Symbols to quote for the net worth: the listed positions, then the FX pairs of foreign currencies. */
export function netWorthQuoteSymbols(positions: readonly Position[], currency: string): string[] {
  const symbols: string[] = [];
  for (const p of positions) if (isListedPosition(p) && !symbols.includes(p.symbol)) symbols.push(p.symbol);
  for (const p of positions) {
    const pair = fxPairSymbol(p.currency, currency);
    if (p.currency !== currency && !symbols.includes(pair)) symbols.push(pair);
  }
  return symbols;
}

export function netWorthSummary(input: NetWorthInput, quotes?: QuoteSource, known?: KnownRates): NetWorthSummary {
  const balances = accountBalances(input.accounts, input.transactions);
  const accounts = input.accounts.filter((a) => !a.archived);
  let liquid = 0;
  let pensionAcc = 0;
  for (const a of accounts) {
    const b = balances.get(a.id) ?? 0;
    if (a.type === 'pension') pensionAcc += b;
    else liquid += b;
  }
  const rule = input.edition === 'business' ? HOLDINGS_RULES.netWorthBusiness : HOLDINGS_RULES.netWorthPrivate;
  const holdings = holdingsValue(input.positions, input.currency, quotes, rule, known);
  let assets = 0;
  let debts = 0;
  for (const a of input.assets) {
    if (isDebtKind(a.kind)) debts += value(a);
    else assets += value(a);
  }
  const depot = holdings.total;
  return {
    balances,
    accounts,
    liquid,
    pensionAcc,
    depot,
    depotLive: !holdings.partlyAtCost && !holdings.staleRates && holdings.missingRates.length === 0,
    depotStaleRates: holdings.staleRates,
    depotMissingRates: holdings.missingRates,
    assets,
    debts,
    net: liquid + pensionAcc + depot + assets - debts,
  };
}

function monthEndInstant(last: DateText): number {
  return Date.UTC(Number(last.slice(0, 4)), Number(last.slice(5, 7)) - 1, Number(last.slice(8, 10)));
}

/**
 * Net worth at the end of each of the twelve months ending with `month`: the balances of the
 * accounts that are not archived as of the month's last day, plus today's securities, assets and
 * debts. One flat candle per month for the chart.
 */
export function netWorthSeries(
  input: Pick<NetWorthInput, 'accounts' | 'transactions'>,
  summary: Pick<NetWorthSummary, 'depot' | 'assets' | 'debts'>,
  month: MonthText,
): Candle[] {
  const open = input.accounts.filter((a) => !a.archived);
  const rest = summary.depot + summary.assets - summary.debts;
  return lastMonths(12, month).map((m) => {
    const last = monthRange(m).last;
    const balances = accountBalances(input.accounts, input.transactions, last);
    let sum = rest;
    for (const a of open) sum += balances.get(a.id) ?? 0;
    return { t: monthEndInstant(last), o: sum, h: sum, l: sum, c: sum, v: 0 };
  });
}

/** Mean monthly expense over the three months ending with `month`. */
export function averageMonthlyExpense(doc: Pick<PersistedDocument, 'accounts' | 'categories' | 'transactions'>, month: MonthText): number {
  const months = lastMonths(3, month);
  return months.reduce((s, m) => s + monthStats(doc, m).expense, 0) / months.length;
}

export interface CompositionRow {
  readonly key: string;
  readonly label: string;
  readonly value: number;
  /** Fraction of the composition sum. */
  readonly share: number;
}

export interface WealthRatios {
  readonly composition: readonly CompositionRow[];
  readonly compositionSum: number;
  readonly mortgages: number;
  readonly realEstate: number;
  /** Months of expenses the liquid accounts cover; null without expenses. */
  readonly reserveMonths: number | null;
  /** Mortgages ÷ real estate; null without real estate. */
  readonly loanToValue: number | null;
  /** Debts ÷ composition sum; null when that sum is 0. */
  readonly debtRatio: number | null;
  /** Loan-to-value above two thirds. */
  readonly loanToValueWarning: boolean;
  readonly averageExpense: number;
}

export function wealthRatios(summary: NetWorthSummary, assets: readonly Asset[], averageExpense: number): WealthRatios {
  const byKind = new Map<string, number>();
  for (const a of assets) {
    // An asset of an unknown kind is counted as "Sonstiges" so the shares cover every asset.
    const kind = ASSET_KINDS.some((k) => k.kind === a.kind) ? a.kind : isDebtKind(a.kind) ? a.kind : 'sonstiges';
    byKind.set(kind, (byKind.get(kind) ?? 0) + value(a));
  }
  const raw = [
    { key: 'liquid', label: 'Konten & Bargeld', value: summary.liquid },
    { key: 'pension', label: 'Säule 3a & Vorsorgekonten', value: summary.pensionAcc },
    { key: 'depot', label: 'Wertschriften', value: summary.depot },
    ...ASSET_KINDS.filter((k) => !k.debt).map((k) => ({ key: k.kind, label: k.label, value: byKind.get(k.kind) ?? 0 })),
  ].filter((r) => r.value > 0);
  const compositionSum = raw.reduce((s, r) => s + r.value, 0);
  const composition = raw.map((r) => ({ ...r, share: compositionSum > 0 ? r.value / compositionSum : 0 }));
  const mortgages = byKind.get('hypothek') ?? 0;
  const realEstate = byKind.get('immobilie') ?? 0;
  const loanToValue = realEstate > 0 ? mortgages / realEstate : null;
  return {
    composition,
    compositionSum,
    mortgages,
    realEstate,
    reserveMonths: averageExpense > 0 ? summary.liquid / averageExpense : null,
    loanToValue,
    debtRatio: compositionSum > 0 ? summary.debts / compositionSum : null,
    loanToValueWarning: loanToValue !== null && loanToValue > 2 / 3,
    averageExpense,
  };
}

/** Assets for the list: non-debts before debts, each part by value descending. */
export function sortedAssets(assets: readonly Asset[]): Asset[] {
  return [...assets].sort((a, b) => Number(isDebtKind(a.kind)) - Number(isDebtKind(b.kind)) || value(b) - value(a));
}

/** The asset form's value: a blank field is 0, anything but a plain decimal is NaN. */
export function readAssetValue(text: string): number {
  const v = readTyped(text);
  return v === null ? 0 : v;
}

/** Whether the asset form may be saved. */
export function assetFormValid(name: string, valueText: string): boolean {
  const v = readAssetValue(valueText);
  return name.trim() !== '' && Number.isFinite(v) && v >= 0;
}
