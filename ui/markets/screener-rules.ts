// The screener's filter, query, valuation against the sector median, sorting and CSV export.
import type { ScreenerParams, ScreenerRow } from '../charts/market-data';

export interface ScreenerFilter {
  readonly exchange: string;
  readonly sector: string;
  readonly type: string;
  readonly minCap: string;
  readonly maxPe: string;
  readonly minYield: string;
  readonly sort: string;
}

export const defaultFilter: ScreenerFilter = {
  exchange: '',
  sector: '',
  type: 'Common Stock',
  minCap: '',
  maxPe: '',
  minYield: '',
  sort: 'marketCap.desc',
};

export const presets: readonly { readonly name: string; readonly fields: Partial<ScreenerFilter> }[] = [
  { name: 'Schweizer Dividendentitel', fields: { exchange: 'SW', minYield: '2', sort: 'dividendYield.desc' } },
  { name: 'Günstig bewertet', fields: { maxPe: '15', sort: 'pe.asc' } },
  { name: 'Grosse Technologiewerte', fields: { sector: 'Technology', minCap: '100', sort: 'marketCap.desc' } },
  { name: 'Gewinner der Woche', fields: { sort: 'change5d.desc' } },
  { name: 'ETFs', fields: { type: 'ETF', sort: 'marketCap.desc' } },
];

/** A number field: read only when not blank, first comma as the point; undefined when not a finite number. */
export function readField(text: string): number | undefined {
  const t = text.trim();
  if (t === '') return undefined;
  const v = Number(t.replace(',', '.'));
  return Number.isFinite(v) ? v : undefined;
}

/**
 * The service query for an applied filter. A field that does not read as a finite number is left
 * out rather than sent as NaN; a zero minimum cap or yield means no minimum.
 */
export function screenerParams(f: ScreenerFilter): ScreenerParams {
  const minCap = readField(f.minCap);
  const maxPe = readField(f.maxPe);
  const minYield = readField(f.minYield);
  return {
    exchange: f.exchange,
    sector: f.sector,
    type: f.type,
    minCap: minCap !== undefined && minCap !== 0 ? minCap * 1_000_000_000 : undefined,
    maxPe,
    minYield: minYield !== undefined && minYield !== 0 ? minYield / 100 : undefined,
    sort: f.sort,
    limit: 100,
  };
}

/** Fields a typed filter cannot use, as the German message shown beside the filter. */
export function filterProblem(f: ScreenerFilter): string | null {
  const bad = [
    ['Börsenwert ab', f.minCap],
    ['KGV bis', f.maxPe],
    ['Dividende ab', f.minYield],
  ].filter(([, text]) => text.trim() !== '' && readField(text) === undefined);
  return bad.length === 0 ? null : `Keine Zahl: ${bad.map(([label]) => label).join(', ')}`;
}

export type ScreenerResultRow = ScreenerRow & { readonly vsSector?: number };

const positivePe = (r: ScreenerRow): r is ScreenerRow & { pe: number } =>
  typeof r.pe === 'number' && Number.isFinite(r.pe) && r.pe > 0;

/** Each row's P/E against the median of its sector's positive P/Es in this result (upper middle). */
export function withSectorValuation(rows: readonly ScreenerRow[]): ScreenerResultRow[] {
  const bySector = new Map<string, number[]>();
  for (const r of rows) {
    if (!r.sector || !positivePe(r)) continue;
    const list = bySector.get(r.sector) ?? [];
    list.push(r.pe);
    bySector.set(r.sector, list);
  }
  const medians = new Map<string, number>();
  for (const [sector, list] of bySector) {
    if (list.length < 2) continue;
    const sorted = [...list].sort((a, b) => a - b);
    medians.set(sector, sorted[Math.floor(sorted.length / 2)]);
  }
  return rows.map((r) => {
    const median = r.sector ? medians.get(r.sector) : undefined;
    return median !== undefined && positivePe(r) ? { ...r, vsSector: r.pe / median - 1 } : { ...r };
  });
}

export type Valuation = 'all' | 'cheap' | 'fair' | 'expensive';

export function valuationFilter(rows: readonly ScreenerResultRow[], v: Valuation): ScreenerResultRow[] {
  if (v === 'all') return [...rows];
  return rows.filter((r) => {
    const x = r.vsSector;
    if (x === undefined) return false;
    if (v === 'cheap') return x < -0.15;
    if (v === 'expensive') return x > 0.15;
    return Math.abs(x) <= 0.15;
  });
}

export type SortColumn = 'price' | 'change1d' | 'change5d' | 'marketCap' | 'pe' | 'vsSector' | 'dividendYield';

export interface ColumnSort {
  readonly column: SortColumn;
  readonly desc: boolean;
}

/** A first click sorts descending; a click on the active column flips it. */
export function nextSort(current: ColumnSort | null, column: SortColumn): ColumnSort {
  return current && current.column === column ? { column, desc: !current.desc } : { column, desc: true };
}

/** Missing values count as minus infinity; ties keep the service's order. */
export function sortRows(rows: readonly ScreenerResultRow[], sort: ColumnSort | null): ScreenerResultRow[] {
  if (!sort) return [...rows];
  const val = (r: ScreenerResultRow) => {
    const v = r[sort.column];
    return typeof v === 'number' && Number.isFinite(v) ? v : Number.NEGATIVE_INFINITY;
  };
  const keyed = rows.map((r, i) => ({ r, i, v: val(r) }));
  keyed.sort((a, b) => {
    if (a.v !== b.v) return sort.desc ? (a.v < b.v ? 1 : -1) : a.v < b.v ? -1 : 1;
    return a.i - b.i;
  });
  return keyed.map((k) => k.r);
}

const SEP = ';';

/** A CSV field, quoted when it holds the separator, a quote or a line break; inner quotes doubled. */
export function csvField(text: string): string {
  return /[;"\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

const fixed = (v: number | null | undefined, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v.toFixed(d) : '');
const plain = (v: number | null | undefined) => (typeof v === 'number' && Number.isFinite(v) ? String(v) : '');

export const CSV_HEADER = 'Symbol;Name;Börse;Sektor;Kurs;Heute %;5 Tage %;Börsenwert;KGV;Dividendenrendite %';

/** The shown rows as CSV: the name always quoted, every text field quoted when it must be. */
export function screenerCsv(rows: readonly ScreenerResultRow[]): string {
  const lines = rows.map((r) =>
    [
      csvField(r.symbol),
      `"${(r.name ?? '').replace(/"/g, '""')}"`,
      csvField(r.exchange ?? ''),
      csvField(r.sector ?? ''),
      plain(r.price),
      fixed(r.change1d, 2),
      fixed(r.change5d, 2),
      plain(r.marketCap),
      fixed(r.pe, 2),
      typeof r.dividendYield === 'number' && Number.isFinite(r.dividendYield) ? (r.dividendYield * 100).toFixed(2) : '',
    ].join(SEP),
  );
  return [CSV_HEADER, ...lines].join('\n');
}
