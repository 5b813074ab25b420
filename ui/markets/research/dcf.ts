// Intrinsic value per share from a ten-year discounted-cash-flow model with a terminal value.

export interface DcfInput {
  /** Free cash flow of the last year, in the security's currency. */
  readonly freeCashFlow: number;
  /** Financial debt minus cash. */
  readonly netDebt: number;
  readonly shares: number;
  /** Fractions per year: cash-flow growth in years 1–10, discount rate, perpetual growth after. */
  readonly growth: number;
  readonly discount: number;
  readonly terminalGrowth: number;
}

export interface DcfResult {
  /** Present value of the ten yearly cash flows. */
  readonly presentValue: number;
  /** Present value of everything after year ten. */
  readonly terminalValue: number;
  readonly perShare: number;
  /** Terminal value / (present value + terminal value). */
  readonly terminalShare: number;
}

export const DCF_YEARS = 10;

/**
 * The model's value, or null when it has none: a discount rate at or below the perpetual growth
 * makes the terminal value infinite, and any input that is not a finite number gives no figure.
 */
export function discountedCashFlow(input: DcfInput): DcfResult | null {
  const { freeCashFlow, netDebt, shares, growth, discount, terminalGrowth } = input;
  if (![freeCashFlow, netDebt, shares, growth, discount, terminalGrowth].every(Number.isFinite)) return null;
  if (shares <= 0 || discount <= terminalGrowth || discount <= -1) return null;
  let cash = freeCashFlow;
  let presentValue = 0;
  for (let year = 1; year <= DCF_YEARS; year++) {
    cash *= 1 + growth;
    presentValue += cash / (1 + discount) ** year;
  }
  const terminalValue = (cash * (1 + terminalGrowth)) / (discount - terminalGrowth) / (1 + discount) ** DCF_YEARS;
  const total = presentValue + terminalValue;
  return {
    presentValue,
    terminalValue,
    perShare: (total - netDebt) / shares,
    terminalShare: total === 0 ? 0 : terminalValue / total,
  };
}

/**
 * A percentage typed into one of the model's fields as a fraction: a comma counts as the decimal
 * point and an empty field as 0; text that is not a number gives NaN (and so no result).
 */
export function readPercentField(text: string): number {
  const t = text.trim().replace(',', '.');
  if (t === '') return 0;
  if (!/^[+-]?(\d+(\.\d*)?|\.\d+)$/.test(t)) return Number.NaN;
  return Number(t) / 100;
}
