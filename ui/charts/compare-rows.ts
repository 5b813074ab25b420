// The rows of the comparison page: where each figure comes from, how it is written and which
// value of a row is the best.
import type { Profile } from './market-data';
import type { Quote } from './market-types';
import { finite, firstFinite, type FundamentalsData } from '../markets/research/research-types';

export type Best = 'high' | 'low' | 'none';

export type RowFormat =
  | { readonly kind: 'number'; readonly decimals: number }
  | { readonly kind: 'percent'; readonly decimals: number; readonly signed?: boolean }
  | { readonly kind: 'large' }
  | { readonly kind: 'count' };

export interface CompareInput {
  readonly quote?: Quote;
  readonly profile?: Profile;
  readonly fundamentals?: FundamentalsData;
}

export interface CompareRow {
  readonly label: string;
  readonly best: Best;
  readonly format: RowFormat;
  readonly value: (x: CompareInput) => number | undefined;
}

export interface CompareSection {
  readonly title: string;
  readonly rows: readonly CompareRow[];
}

const price = (x: CompareInput) => {
  const p = finite(x.quote?.price);
  return p === undefined || p === 0 ? undefined : p;
};
const val = (x: CompareInput) => x.fundamentals?.valuation;
const prof = (x: CompareInput) => x.fundamentals?.profitability;
const num = (decimals: number): RowFormat => ({ kind: 'number', decimals });
const pct = (decimals: number, signed = false): RowFormat => ({ kind: 'percent', decimals, signed });

export const compareSections: readonly CompareSection[] = [
  {
    title: 'Kurs und Bewertung',
    rows: [
      { label: 'Kurs', best: 'none', format: num(2), value: price },
      { label: 'Heute', best: 'high', format: pct(2, true), value: (x) => (finite(x.quote?.changePct) === undefined ? undefined : x.quote!.changePct / 100) },
      { label: 'Börsenwert', best: 'high', format: { kind: 'large' }, value: (x) => firstFinite(val(x)?.marketCap, x.profile?.marketCap) },
      { label: 'KGV', best: 'low', format: num(1), value: (x) => firstFinite(val(x)?.pe, x.profile?.pe) },
      { label: 'KGV erwartet', best: 'low', format: num(1), value: (x) => finite(val(x)?.forwardPe) },
      { label: 'PEG', best: 'low', format: num(2), value: (x) => finite(val(x)?.peg) },
      { label: 'Kurs-Buchwert', best: 'low', format: num(2), value: (x) => finite(val(x)?.pb) },
      { label: 'Kurs-Umsatz', best: 'low', format: num(2), value: (x) => finite(val(x)?.ps) },
      { label: 'EV / EBITDA', best: 'low', format: num(1), value: (x) => finite(val(x)?.evEbitda) },
      { label: 'Buchwert je Aktie', best: 'none', format: num(2), value: (x) => finite(val(x)?.bookValuePerShare) },
    ],
  },
  {
    title: 'Qualität und Wachstum',
    rows: [
      { label: 'Bruttomarge', best: 'high', format: pct(1), value: (x) => finite(prof(x)?.grossMargin) },
      { label: 'Betriebsmarge', best: 'high', format: pct(1), value: (x) => finite(prof(x)?.operatingMargin) },
      { label: 'Nettomarge', best: 'high', format: pct(1), value: (x) => finite(prof(x)?.profitMargin) },
      { label: 'Eigenkapitalrendite', best: 'high', format: pct(1), value: (x) => finite(prof(x)?.roe) },
      { label: 'Umsatzwachstum', best: 'high', format: pct(1, true), value: (x) => finite(prof(x)?.revenueGrowthYoy) },
      { label: 'Gewinnwachstum', best: 'high', format: pct(1, true), value: (x) => finite(prof(x)?.epsGrowthYoy) },
    ],
  },
  {
    title: 'Dividende, Analysten und Risiko',
    rows: [
      { label: 'Dividendenrendite', best: 'high', format: pct(2), value: (x) => firstFinite(val(x)?.dividendYield, x.profile?.dividendYield) },
      { label: 'Ausschüttungsquote', best: 'none', format: pct(0), value: (x) => finite(val(x)?.payoutRatio) },
      {
        label: 'Kursziel-Potenzial',
        best: 'high',
        format: pct(1, true),
        value: (x) => {
          const target = finite(x.profile?.ratings?.targetPrice);
          const p = price(x);
          return target === undefined || p === undefined ? undefined : target / p - 1;
        },
      },
      {
        label: 'Analysten (Kaufen)',
        best: 'high',
        format: { kind: 'count' },
        value: (x) => {
          const r = x.profile?.ratings;
          const strong = finite(r?.strongBuy);
          const buy = finite(r?.buy);
          return strong === undefined && buy === undefined ? undefined : (strong ?? 0) + (buy ?? 0);
        },
      },
      { label: 'Leerverkäufe am Streubesitz', best: 'low', format: pct(2), value: (x) => finite(x.fundamentals?.shares?.shortPercentFloat) },
      { label: 'Beta', best: 'none', format: num(2), value: (x) => firstFinite(val(x)?.beta, x.profile?.beta) },
      { label: 'ESG-Risiko', best: 'low', format: num(1), value: (x) => finite(x.fundamentals?.esg?.total) },
    ],
  },
];

/**
 * Which values of a row are marked best: among the finite ones (for "low" rows only those above
 * 0, so a negative P/E never wins) the largest or smallest, and only when at least two compete.
 */
export function bestMarks(values: readonly (number | undefined)[], best: Best): readonly boolean[] {
  const none = values.map(() => false);
  if (best === 'none') return none;
  const eligible = values.filter((v): v is number => v !== undefined && Number.isFinite(v) && (best === 'high' || v > 0));
  if (eligible.length < 2) return none;
  const target = best === 'high' ? Math.max(...eligible) : Math.min(...eligible);
  return values.map((v) => v === target);
}
