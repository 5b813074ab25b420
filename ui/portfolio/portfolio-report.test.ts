import { describe, expect, it } from 'vitest';
import type { Position } from '../core/types';
import { portfolioReportInput, reportRows, valuedInvested } from './portfolio-report';
import type { PositionRow } from './valuation';

const row = (symbol: string, value: number | undefined, invested: number, type = 'Common Stock'): PositionRow => ({
  position: { id: symbol, symbol, name: symbol, type, currency: 'CHF', txs: [] } satisfies Position,
  kind: 'listed', qty: 3, cost: invested, avg: 0, multiplier: 1, rate: value === undefined ? undefined : 1, fxChange: 0,
  price: value === undefined ? undefined : value / 3, change: 0, value, invested,
  pl: value === undefined ? undefined : value - invested, plPct: value === undefined ? undefined : (value - invested) / invested,
  dayChange: 0, fxEffect: 0,
});

describe('the report of the own book', () => {
  const rows = [row('A.SW', 1200, 1000), row('B.US', undefined, 500, 'Weird Thing')];

  it('shows a position without a quote as missing, not as a total loss', () => {
    const [a, b] = reportRows(rows, 1200);
    expect(a).toMatchObject({ type: 'Aktie', value: 1200, weight: 1, plPct: 0.2, price: 400 });
    expect(b).toMatchObject({ type: 'Weird Thing', value: 0, weight: 0, plPct: null, price: null });
    expect(valuedInvested(rows)).toBe(1000);
  });

  it('names firm and client from the settings, with their fall-backs', () => {
    const valuation = { rows, totals: { value: 1200, invested: 1500, gain: -300, dayChange: 0, dayChangePct: 0 } };
    const now = new Date('2026-12-14T12:00:00Z');
    const bare = portfolioReportInput(valuation, { userName: ' ', currency: 'CHF' }, [], now);
    expect(bare).toMatchObject({ firm: 'Kestrel', client: 'Eigenes Portfolio', invested: 1000, cash: 0, title: 'Vermögensbericht' });
    expect(bare.logo).toBeUndefined();
    const named = portfolioReportInput(valuation, { userName: 'Anna', reportFirm: '  Muster AG ', currency: 'CHF' }, [{ t: 1, o: 5, h: 5, l: 5, c: 5 }], now);
    expect(named).toMatchObject({ firm: 'Muster AG', client: 'Anna', series: [{ t: 1, v: 5 }] });
  });
});
