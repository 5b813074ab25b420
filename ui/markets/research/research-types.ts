// The groups of the service's fundamentals answer as the security page and its research tabs read
// them. The client passes the answer through unchanged, so every field may be missing; figures are
// read through `finite`, which turns anything that is not a finite number into undefined.

export interface Valuation {
  readonly marketCap?: number | null;
  readonly enterpriseValue?: number | null;
  readonly sharesOutstanding?: number | null;
  readonly pe?: number | null;
  readonly forwardPe?: number | null;
  readonly peg?: number | null;
  readonly bookValuePerShare?: number | null;
  readonly pb?: number | null;
  readonly ps?: number | null;
  readonly evEbitda?: number | null;
  readonly dividendYield?: number | null;
  readonly payoutRatio?: number | null;
  readonly beta?: number | null;
  readonly low52?: number | null;
  readonly high52?: number | null;
  readonly ma50?: number | null;
  readonly ma200?: number | null;
}

/** Fractions. */
export interface Profitability {
  readonly grossMargin?: number | null;
  readonly operatingMargin?: number | null;
  readonly profitMargin?: number | null;
  readonly roe?: number | null;
  readonly roa?: number | null;
  readonly revenueGrowthYoy?: number | null;
  readonly epsGrowthYoy?: number | null;
}

export interface StatementPeriod {
  /** ISO date. */
  readonly date: string;
  readonly values: Readonly<Record<string, number | null>>;
}

export interface StatementSeries {
  readonly yearly?: readonly StatementPeriod[];
  readonly quarterly?: readonly StatementPeriod[];
}

export interface Statements {
  readonly income?: StatementSeries;
  readonly balance?: StatementSeries;
  readonly cashflow?: StatementSeries;
}

export interface Estimate {
  readonly period?: string;
  readonly label?: string;
  readonly epsAvg?: number | null;
  readonly epsLow?: number | null;
  readonly epsHigh?: number | null;
  readonly revenueAvg?: number | null;
  /** Fraction. */
  readonly growth?: number | null;
  readonly analysts?: number | null;
}

export interface EarningsRecord {
  readonly date: string;
  readonly epsActual?: number | null;
  readonly epsEstimate?: number | null;
  /** Percent. */
  readonly surprisePct?: number | null;
}

export interface Earnings {
  readonly estimates?: readonly Estimate[];
  readonly history?: readonly EarningsRecord[];
}

export interface Holder {
  readonly name: string;
  /** Percent of shares. */
  readonly pct?: number | null;
  /** Percent. */
  readonly change?: number | null;
}

export interface Insider {
  readonly date: string;
  readonly name: string;
  /** "Kauf" for a purchase. */
  readonly type: string;
  readonly shares?: number | null;
  readonly price?: number | null;
}

export interface ShareStructure {
  readonly sharesShort?: number | null;
  readonly sharesShortPriorMonth?: number | null;
  /** Fraction. */
  readonly shortPercentFloat?: number | null;
  /** Days. */
  readonly shortRatio?: number | null;
  readonly sharesFloat?: number | null;
  readonly percentInsiders?: number | null;
  readonly percentInstitutions?: number | null;
}

export interface DividendFacts {
  readonly forwardRate?: number | null;
  readonly forwardYield?: number | null;
  readonly payoutRatio?: number | null;
  readonly exDate?: string | null;
}

export interface Esg {
  readonly total?: number | null;
  readonly env?: number | null;
  readonly social?: number | null;
  readonly gov?: number | null;
}

export interface FundamentalsData {
  readonly type?: string;
  readonly valuation?: Valuation;
  readonly profitability?: Profitability;
  readonly statements?: Statements;
  readonly earnings?: Earnings;
  readonly holders?: { readonly institutions?: readonly Holder[]; readonly funds?: readonly Holder[] };
  readonly insiders?: readonly Insider[];
  readonly shares?: ShareStructure;
  readonly dividends?: DividendFacts;
  readonly esg?: Esg;
  readonly morningstar?: { readonly rating?: number | null };
}

/** A finite number, or undefined for anything else (null, text, NaN, Infinity). */
export function finite(v: unknown): number | undefined {
  return typeof v === 'number' && Number.isFinite(v) ? v : undefined;
}

/** The first of the values that is a finite number. */
export function firstFinite(...values: unknown[]): number | undefined {
  for (const v of values) {
    const n = finite(v);
    if (n !== undefined) return n;
  }
  return undefined;
}

/** A list from service data, or an empty list when the field is anything else. */
export function listOf<T>(v: readonly T[] | null | undefined): readonly T[] {
  return Array.isArray(v) ? v : [];
}
