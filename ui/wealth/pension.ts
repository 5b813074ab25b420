// Swiss old-age provision: the pillar 3a limits and tax saving, and the three-pillar projection.
import type { Account, PensionProfile, TaxYear, Transaction } from '../core/types';
import type { Balances } from '../household/balances';

/** Yearly 3a maximum for someone insured with a pension fund. */
export const PILLAR3A_WITH_PK = 7258;
/** Yearly 3a maximum without a pension fund: 20 % of the earned income, at most this. */
export const PILLAR3A_WITHOUT_PK = 36288;
/** The 3a capital at retirement is spent over twenty years. */
export const PAYOUT_MONTHS = 240;
export const DEFAULT_MARGINAL_RATE = 0.25;
export const DEFAULT_RETURN = 0.03;
export const DEFAULT_RETIREMENT_AGE = 65;

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** The one 3a maximum every page uses. */
export function pillar3aMaximum(pension: Pick<PensionProfile, 'employedWithPk' | 'grossIncome'>): number {
  if (pension.employedWithPk !== false) return PILLAR3A_WITH_PK;
  const income = pension.grossIncome;
  if (!finite(income) || income <= 0) return PILLAR3A_WITHOUT_PK;
  return Math.min(PILLAR3A_WITHOUT_PK, 0.2 * income);
}

export function marginalRate(pension: Pick<PensionProfile, 'marginalTaxRate'>): number {
  return finite(pension.marginalTaxRate) ? pension.marginalTaxRate : DEFAULT_MARGINAL_RATE;
}

export interface Pillar3aPaid {
  readonly paid: number;
  /** Entered by hand in the year's tax record rather than summed from transfers. */
  readonly manual: boolean;
}

/** Transfers dated in `year` into accounts of type pension. */
export function pensionTransfersOf(accounts: readonly Account[], transactions: readonly Transaction[], year: number): number {
  const pensionIds = new Set(accounts.filter((a) => a.type === 'pension').map((a) => a.id));
  const prefix = `${year}-`;
  let sum = 0;
  for (const t of transactions) {
    if (t.type === 'transfer' && t.toAccountId !== undefined && pensionIds.has(t.toAccountId) && t.date.startsWith(prefix)) {
      sum += t.amount;
    }
  }
  return sum;
}

export function pillar3aPaid(
  doc: { readonly accounts: readonly Account[]; readonly transactions: readonly Transaction[]; readonly taxYears: readonly TaxYear[] },
  year: number,
): Pillar3aPaid {
  const manual = doc.taxYears.find((t) => t.year === year)?.pillar3a;
  if (finite(manual)) return { paid: manual, manual: true };
  return { paid: pensionTransfersOf(doc.accounts, doc.transactions, year), manual: false };
}

export interface Pillar3aFigures extends Pillar3aPaid {
  readonly maximum: number;
  /** Still possible this year, never below 0. */
  readonly open: number;
  readonly rate: number;
  /** Tax saved by the payments up to the maximum. */
  readonly saving: number;
}

export function pillar3aFigures(paid: Pillar3aPaid, pension: PensionProfile): Pillar3aFigures {
  const maximum = pillar3aMaximum(pension);
  const rate = marginalRate(pension);
  return { ...paid, maximum, rate, open: Math.max(0, maximum - paid.paid), saving: Math.min(paid.paid, maximum) * rate };
}

/** 3a balance today: the pension-type accounts' balances, else the balance entered by hand. */
export function pillar3aBalance(accounts: readonly Account[], balances: Balances, pension: Pick<PensionProfile, 'pillar3aBalance'>): number {
  let sum = 0;
  for (const a of accounts) if (a.type === 'pension') sum += balances.get(a.id) ?? 0;
  if (sum !== 0) return sum;
  return finite(pension.pillar3aBalance) ? pension.pillar3aBalance : 0;
}

export interface Projection {
  readonly age: number | null;
  readonly years: number | null;
  /** 3a capital at retirement; null without a birth year. */
  readonly capital: number | null;
  readonly ahv: number;
  readonly pk: number;
  /** 3a capital spent over twenty years, per month. */
  readonly pillar3: number;
  readonly target: number;
  /** Desired income minus the three pillars; above 0 is a gap, otherwise a surplus. */
  readonly gap: number;
}

export function projection(pension: PensionProfile, balance: number, maximum: number, year: number): Projection {
  const retirementAge = finite(pension.retirementAge) ? pension.retirementAge : DEFAULT_RETIREMENT_AGE;
  const r = finite(pension.expectedReturn) ? pension.expectedReturn : DEFAULT_RETURN;
  const age = finite(pension.birthYear) ? year - pension.birthYear : null;
  const years = age === null ? null : Math.max(0, retirementAge - age);
  let capital: number | null = null;
  if (years !== null) {
    const growth = Math.pow(1 + r, years);
    capital = r === 0 ? balance + maximum * years : balance * growth + (maximum * (growth - 1)) / r;
    if (!Number.isFinite(capital)) capital = null;
  }
  const ahv = finite(pension.ahvPensionMonthly) ? pension.ahvPensionMonthly : 0;
  const pk = finite(pension.pkPensionMonthly) ? pension.pkPensionMonthly : 0;
  const target = finite(pension.targetIncomeMonthly) ? pension.targetIncomeMonthly : 0;
  const pillar3 = capital === null ? 0 : capital / PAYOUT_MONTHS;
  return { age, years, capital, ahv, pk, pillar3, target, gap: target - ahv - pk - pillar3 };
}

/**
 * What a number field stores: undefined (the value is removed) for blank or unreadable text,
 * else the number, divided by 100 for a percent field.
 */
export function fieldValue(read: number | null, percentField = false): number | undefined {
  if (read === null || !Number.isFinite(read)) return undefined;
  return percentField ? read / 100 : read;
}

/** A stored value as a number field shows it: percent fields × 100 with at most `decimals` decimals. */
export function fieldText(value: number | undefined, percentField = false, decimals = 2): string {
  if (value === undefined || !Number.isFinite(value)) return '';
  if (!percentField) return String(value);
  return String(Number((value * 100).toFixed(decimals)));
}
