// The financial calculators: pure functions of the typed inputs. A figure that has no value
// (a division by zero, a loss of 100 %) is null and is shown as "–".
import { blackScholes, type OptionValuation } from '../portfolio/black-scholes';

const DAY_MS = 86_400_000;
const orNull = (v: number): number | null => (Number.isFinite(v) ? v : null);

export interface PositionSizeInput {
  readonly account: number;
  readonly riskPct: number;
  readonly entry: number;
  readonly stop: number;
  readonly target: number;
}

export interface PositionSize {
  readonly shares: number;
  readonly positionValue: number;
  readonly risk: number;
  readonly rewardRisk: number | null;
  readonly gainAtTarget: number;
  readonly shareOfAccount: number | null;
  readonly stopDistance: number | null;
}

export function positionSize(i: PositionSizeInput): PositionSize {
  const riskMoney = (i.account * i.riskPct) / 100;
  const d = Math.abs(i.entry - i.stop);
  const shares = d > 0 ? Math.trunc(riskMoney / d) : 0;
  const reward = Math.abs(i.target - i.entry);
  return {
    shares,
    positionValue: shares * i.entry,
    risk: shares * d,
    rewardRisk: d > 0 ? orNull(reward / d) : null,
    gainAtTarget: shares * reward,
    shareOfAccount: i.account !== 0 ? orNull((shares * i.entry) / i.account) : null,
    stopDistance: i.entry !== 0 ? orNull(d / i.entry) : null,
  };
}

export interface OptionsInput {
  readonly spot: number;
  readonly strike: number;
  readonly days: number;
  readonly volPct: number;
  readonly ratePct: number;
}

export function optionValues(i: OptionsInput, now: number): { call: OptionValuation; put: OptionValuation } {
  const expiry = new Date(now + i.days * DAY_MS).toISOString();
  const value = (right: 'call' | 'put') => blackScholes(right, i.spot, i.strike, expiry, i.volPct / 100, i.ratePct / 100, now);
  return { call: value('call'), put: value('put') };
}

export interface SavingsInput {
  readonly start: number;
  readonly monthly: number;
  readonly returnPct: number;
  readonly years: number;
  readonly inflationPct: number;
}

export interface SavingsPlan {
  readonly years: number;
  /** Value at the end of each year. */
  readonly yearly: readonly number[];
  readonly final: number;
  readonly paidIn: number;
  readonly gains: number;
  readonly purchasingPower: number;
}

export function savingsPlan(i: SavingsInput): SavingsPlan {
  const years = Math.min(60, Math.max(1, Math.round(i.years)));
  const m = i.returnPct / 100 / 12;
  let value = i.start;
  const yearly: number[] = [];
  for (let month = 1; month <= years * 12; month++) {
    value = value * (1 + m) + i.monthly;
    if (month % 12 === 0) yearly.push(value);
  }
  const paidIn = i.start + i.monthly * 12 * years;
  return { years, yearly, final: value, paidIn, gains: value - paidIn, purchasingPower: value / Math.pow(1 + i.inflationPct / 100, years) };
}

export interface AnnualReturn {
  readonly annual: number | null;
  readonly total: number | null;
  /** Years to double at the annual return; null unless it is above 0. */
  readonly doubling: number | null;
}

export function annualReturn(start: number, end: number, years: number): AnnualReturn {
  const annual = start > 0 && years > 0 ? orNull(Math.pow(end / start, 1 / years) - 1) : null;
  return {
    annual,
    total: start !== 0 ? orNull(end / start - 1) : null,
    doubling: annual !== null && annual > 0 ? orNull(Math.LN2 / Math.log(1 + annual)) : null,
  };
}

export interface LossRecovery {
  readonly gain: number | null;
  readonly yearsAt7: number | null;
  readonly yearsAt10: number | null;
}

export function lossRecovery(lossPct: number): LossRecovery {
  const gain = lossPct < 100 ? orNull(1 / (1 - lossPct / 100) - 1) : null;
  const years = (rate: number) => (gain === null || gain === 0 ? null : orNull(Math.log(1 + gain) / Math.log(rate)));
  return { gain, yearsAt7: years(1.07), yearsAt10: years(1.1) };
}

export interface MortgageInput {
  readonly price: number;
  readonly ownFunds: number;
  readonly income: number;
  readonly ratePct: number;
}

export type MortgageVerdict = 'funds' | 'affordable' | 'unaffordable';

export interface Mortgage {
  readonly mortgage: number;
  readonly loanToValue: number;
  readonly amortisation: number;
  readonly imputedCost: number;
  /** Imputed cost over income; null without an income to measure against. */
  readonly affordability: number | null;
  readonly monthlyCost: number;
  readonly verdict: MortgageVerdict;
  /** Affordable and enough own funds. */
  readonly good: boolean;
}

export function mortgage(i: MortgageInput): Mortgage {
  const m = Math.max(0, i.price - i.ownFunds);
  const loanToValue = i.price !== 0 ? m / i.price : 0;
  const amortisation = Math.max(0, m - 0.65 * i.price) / 15;
  const imputedCost = 0.05 * m + 0.01 * i.price + amortisation;
  const affordability = i.income > 0 ? imputedCost / i.income : null;
  const actual = (m * i.ratePct) / 100 + 0.01 * i.price + amortisation;
  // Compared with a small allowance so that exactly 20 % own funds, computed in binary, is enough.
  const tooLittle = loanToValue > 0.8 + 1e-12;
  // Without an income nothing can carry a loan; a purchase without a loan needs no income test.
  const affordable = affordability === null ? m === 0 : affordability <= 1 / 3 + 1e-12;
  return {
    mortgage: m,
    loanToValue,
    amortisation,
    imputedCost,
    affordability,
    monthlyCost: actual / 12,
    verdict: tooLittle ? 'funds' : affordable ? 'affordable' : 'unaffordable',
    good: affordable && !tooLittle,
  };
}

export interface BondInput {
  /** Price in percent of par. */
  readonly price: number;
  /** Coupon in percent of par. */
  readonly coupon: number;
  readonly years: number;
}

export interface Bond {
  readonly years: number;
  readonly yieldToMaturity: number | null;
  readonly currentYield: number | null;
  readonly duration: number | null;
  readonly modifiedDuration: number | null;
}

/** Present value per 100 of par at yield y: annual coupons, repayment at 100. */
export function bondPresentValue(coupon: number, years: number, y: number): number {
  let pv = 0;
  for (let k = 1; k <= years; k++) pv += coupon / Math.pow(1 + y, k);
  return pv + 100 / Math.pow(1 + y, years);
}

/** Yield to maturity by Newton's method with a numerical derivative, 60 steps. */
export function bondYield(price: number, coupon: number, years: number): number {
  let y = coupon !== 0 ? coupon / 100 : 0.02;
  for (let step = 0; step < 60; step++) {
    const pv = bondPresentValue(coupon, years, y);
    const d = (bondPresentValue(coupon, years, y + 1e-6) - pv) / 1e-6;
    if (d === 0) break;
    y -= (pv - price) / d;
  }
  return y;
}

export function bond(i: BondInput): Bond {
  const n = Math.max(1, Math.round(i.years));
  const y = orNull(bondYield(i.price, i.coupon, n));
  let duration: number | null = null;
  if (y !== null) {
    let weighted = 0;
    for (let k = 1; k <= n; k++) weighted += (k * i.coupon) / Math.pow(1 + y, k);
    weighted += (n * 100) / Math.pow(1 + y, n);
    duration = orNull(weighted / (i.price === 0 ? 1 : i.price));
  }
  return {
    years: n,
    yieldToMaturity: y,
    currentYield: i.price !== 0 ? orNull(i.coupon / i.price) : null,
    duration,
    modifiedDuration: duration !== null && y !== null ? orNull(duration / (1 + y)) : null,
  };
}
