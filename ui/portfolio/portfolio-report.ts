// The client report of the user's own book: the valued rows as report rows.
import type { Candle } from '../charts/market-types';
import type { Settings } from '../core/types';
import type { ClientReportInput, ReportRow } from '../collab/client-report';
import { instrumentTypeLabel } from '../markets/market-format';
import type { PositionRow, Valuation } from './valuation';

const known = (v: number | undefined): v is number => v !== undefined && Number.isFinite(v);

/** Report rows; a row without a value keeps it missing in its performance rather than showing a total loss. */
export function reportRows(rows: readonly PositionRow[], total: number, cash = 0): ReportRow[] {
  const all = total + cash;
  return rows.map((r) => ({
    name: r.position.name,
    symbol: r.position.symbol,
    type: instrumentTypeLabel(r.position.type) || 'Andere',
    currency: r.position.currency,
    qty: r.qty,
    price: known(r.price) ? r.price : null,
    value: known(r.value) ? r.value : 0,
    weight: known(r.value) && all !== 0 ? r.value / all : 0,
    plPct: known(r.value) && known(r.plPct) ? r.plPct : null,
  }));
}

/** Capital invested in the rows that have a value, so a missing quote never reads as a loss. */
export function valuedInvested(rows: readonly PositionRow[]): number {
  return rows.reduce((s, r) => (known(r.value) && known(r.invested) ? s + r.invested : s), 0);
}

export function portfolioReportInput(
  valuation: Valuation,
  settings: Pick<Settings, 'reportFirm' | 'reportLogo' | 'userName' | 'currency'>,
  series: readonly Candle[],
  now: Date,
): ClientReportInput {
  const user = settings.userName.trim();
  return {
    firm: settings.reportFirm?.trim() || user || 'Kestrel',
    ...(settings.reportLogo ? { logo: settings.reportLogo } : {}),
    title: 'Vermögensbericht',
    client: user || 'Eigenes Portfolio',
    currency: settings.currency,
    date: now,
    rows: reportRows(valuation.rows, valuation.totals.value),
    cash: 0,
    invested: valuedInvested(valuation.rows),
    series: series.map((c) => ({ t: c.t, v: c.c })),
  };
}
