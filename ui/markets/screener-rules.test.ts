import Papa from 'papaparse';
import { describe, expect, it } from 'vitest';
import { screenerQuery, type ScreenerRow } from '../charts/market-data';
import {
  CSV_HEADER,
  defaultFilter,
  filterProblem,
  nextSort,
  screenerCsv,
  screenerParams,
  sortRows,
  valuationFilter,
  withSectorValuation,
} from './screener-rules';

const row = (symbol: string, fields: Partial<ScreenerRow> = {}): ScreenerRow => ({ symbol, name: symbol, ...fields });

describe('P/E against the sector median', () => {
  const rows = withSectorValuation([
    row('A', { sector: 'Energy', pe: 10 }),
    row('B', { sector: 'Energy', pe: 12 }),
    row('C', { sector: 'Energy', pe: 20 }),
    row('D', { sector: 'Energy', pe: 30 }),
    row('E', { sector: 'Energy', pe: -5 }), // negative P/E: no part of the median, no comparison
    row('F', { sector: 'Utilities', pe: 14 }), // alone in its sector
    row('G', { pe: 14 }), // no sector
  ]);
  const vs = Object.fromEntries(rows.map((r) => [r.symbol, r.vsSector]));

  it('uses the upper middle for even counts', () => {
    expect(vs.A).toBeCloseTo(-0.5);
    expect(vs.C).toBeCloseTo(0);
    expect(vs.D).toBeCloseTo(0.5);
  });

  it.each(['E', 'F', 'G'])('gives row %s no comparison', (s) => {
    expect(vs[s]).toBeUndefined();
  });

  it.each([
    ['all', ['A', 'B', 'C', 'D', 'E', 'F', 'G']],
    ['cheap', ['A', 'B']],
    ['fair', ['C']],
    ['expensive', ['D']],
  ] as const)('valuation chip %s', (chip, want) => {
    expect(valuationFilter(rows, chip).map((r) => r.symbol)).toEqual(want);
  });
});

describe('screener query', () => {
  it.each([
    ['defaults', {}, 'type=Common%20Stock&sort=marketCap.desc&limit=100'],
    ['a zero minimum cap and yield send nothing, a zero P/E is sent', { minCap: '0', minYield: '0', maxPe: '0' }, 'type=Common%20Stock&maxPe=0&sort=marketCap.desc&limit=100'],
    ['billions, comma decimals and a yield as fraction', { minCap: '1,5', minYield: '2', exchange: 'SW' }, 'exchange=SW&type=Common%20Stock&minCap=1500000000&minYield=0.02&sort=marketCap.desc&limit=100'],
    ['text that is no number is never sent as NaN', { minCap: 'viel', maxPe: '1e', minYield: ' ' }, 'type=Common%20Stock&sort=marketCap.desc&limit=100'],
  ])('%s', (_name, fields, want) => {
    expect(screenerQuery(screenerParams({ ...defaultFilter, ...fields }))).toBe(want);
  });

  it('names the fields that are no number', () => {
    expect(filterProblem({ ...defaultFilter, minCap: 'viel', maxPe: '15' })).toBe('Keine Zahl: Börsenwert ab');
    expect(filterProblem({ ...defaultFilter, minCap: ' ' })).toBeNull();
  });
});

describe('column sorting', () => {
  const rows = [row('A', { pe: 12 }), row('B'), row('C', { pe: 8 }), row('D', { pe: 12 })];
  it.each([
    [{ column: 'pe', desc: true }, ['A', 'D', 'C', 'B']],
    [{ column: 'pe', desc: false }, ['B', 'C', 'A', 'D']],
    [null, ['A', 'B', 'C', 'D']],
  ] as const)('%j', (sort, want) => {
    expect(sortRows(rows, sort).map((r) => r.symbol)).toEqual(want);
  });

  it('sorts descending first and flips on the active column', () => {
    const first = nextSort(null, 'pe');
    expect(first).toEqual({ column: 'pe', desc: true });
    expect(nextSort(first, 'pe')).toEqual({ column: 'pe', desc: false });
    expect(nextSort(first, 'price')).toEqual({ column: 'price', desc: true });
  });
});

describe('CSV export', () => {
  it('reads back to the same fields, whatever the name holds', () => {
    const rows = [
      row('NESN.SW', { name: 'Nestlé "Vevey"; S.A.\nHolding', exchange: 'SW', sector: 'Consumer Defensive', price: 88.5, change1d: 1.234, change5d: -0.5, marketCap: 2.4e11, pe: 19.876, dividendYield: 0.0345 }),
      row('X.US', { name: 'Plain' }),
    ];
    const csv = screenerCsv(rows);
    expect(csv.split('\n')[0]).toBe(CSV_HEADER);
    const parsed = Papa.parse<string[]>(csv, { delimiter: ';' }).data;
    expect(parsed).toEqual([
      CSV_HEADER.split(';'),
      ['NESN.SW', 'Nestlé "Vevey"; S.A.\nHolding', 'SW', 'Consumer Defensive', '88.5', '1.23', '-0.50', '240000000000', '19.88', '3.45'],
      ['X.US', 'Plain', '', '', '', '', '', '', '', ''],
    ]);
  });
});
