// Labels and headline items of the financial statements.
import type { StatementPeriod } from './research-types';

export type StatementKind = 'income' | 'balance' | 'cashflow';

export const lineLabels: Readonly<Record<string, string>> = {
  totalRevenue: 'Umsatz',
  costOfRevenue: 'Herstellkosten',
  grossProfit: 'Bruttogewinn',
  researchDevelopment: 'Forschung & Entwicklung',
  sellingGeneralAdministrative: 'Vertrieb & Verwaltung',
  operatingIncome: 'Betriebsergebnis (EBIT)',
  ebitda: 'EBITDA',
  interestExpense: 'Zinsaufwand',
  incomeBeforeTax: 'Gewinn vor Steuern',
  incomeTaxExpense: 'Steuern',
  netIncome: 'Reingewinn',
  totalAssets: 'Bilanzsumme',
  totalCurrentAssets: 'Umlaufvermögen',
  cash: 'Flüssige Mittel',
  netReceivables: 'Forderungen',
  inventory: 'Vorräte',
  totalLiab: 'Fremdkapital',
  totalCurrentLiabilities: 'Kurzfristige Verbindlichkeiten',
  longTermDebt: 'Langfristige Schulden',
  shortLongTermDebtTotal: 'Finanzschulden total',
  totalStockholderEquity: 'Eigenkapital (Buchwert)',
  retainedEarnings: 'Gewinnreserven',
  totalCashFromOperatingActivities: 'Operativer Cashflow',
  capitalExpenditures: 'Investitionen (Capex)',
  freeCashFlow: 'Free Cashflow',
  dividendsPaid: 'Ausbezahlte Dividenden',
  salePurchaseOfStock: 'Aktienrückkäufe',
  totalCashflowsFromInvestingActivities: 'Investitionstätigkeit',
  totalCashFromFinancingActivities: 'Finanzierungstätigkeit',
  changeInCash: 'Veränderung flüssige Mittel',
};

export const highlightedLines = new Set(['totalRevenue', 'operatingIncome', 'netIncome', 'totalAssets', 'totalStockholderEquity', 'freeCashFlow']);

export const headlineLine: Readonly<Record<StatementKind, string>> = {
  income: 'totalRevenue',
  balance: 'totalAssets',
  cashflow: 'totalCashFromOperatingActivities',
};

export const lineLabel = (key: string): string => lineLabels[key] ?? key;

/** The line items in the order of the first period's values. */
export function lineKeys(periods: readonly StatementPeriod[]): readonly string[] {
  const first = periods[0]?.values;
  return first && typeof first === 'object' ? Object.keys(first) : [];
}

/** A statement value in millions without decimals is shown by the view; this reads the amount. */
export function lineValue(period: StatementPeriod, key: string): number | undefined {
  const v = period.values?.[key];
  return typeof v === 'number' && Number.isFinite(v) ? v : undefined;
}

/** Last yearly free cash flow and net debt (financial debt − cash, each missing one as 0). */
export function dcfBasis(cashflow: readonly StatementPeriod[], balance: readonly StatementPeriod[]): { fcf: number | undefined; netDebt: number } {
  const lastCash = cashflow.at(-1);
  const lastBalance = balance.at(-1);
  const netDebt = lastBalance ? (lineValue(lastBalance, 'shortLongTermDebtTotal') ?? 0) - (lineValue(lastBalance, 'cash') ?? 0) : 0;
  return { fcf: lastCash ? lineValue(lastCash, 'freeCashFlow') : undefined, netDebt };
}
