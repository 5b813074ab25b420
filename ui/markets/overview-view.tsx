// View pieces the market pages share: the page frame with its sign-in gate and the instrument table.
import type { ReactNode } from 'react';
import { Sparkline } from '../charts/sparkline';
import type { Quote } from '../charts/market-types';
import { formatPercentOf, formatPrice } from '../core/format';
import { Field, PageHeader, Select } from '../core/kit';
import { useSignedIn } from '../charts/remote-data';
import { useAppStore } from '../core/store';
import type { HistoryFigures } from './instrument-rows';
import { DemoDataBadge, MarketDataSignInPrompt, QuoteChange, SignedPercent } from './widgets';
import './markets.css';

export const DASH = '\u2013';

export { useSignedIn };

/** A market page: its header with the demo badge, and the sign-in prompt instead of content. */
export function MarketPage({
  eyebrow,
  title,
  signedOutTitle,
  actions,
  children,
}: {
  readonly eyebrow: string;
  readonly title: string;
  readonly signedOutTitle?: string;
  readonly actions?: ReactNode;
  readonly children: ReactNode;
}) {
  const signedIn = useSignedIn();
  if (!signedIn) {
    return (
      <div className="mk-page">
        <PageHeader eyebrow={eyebrow} title={signedOutTitle ?? title} />
        <MarketDataSignInPrompt />
      </div>
    );
  }
  return (
    <div className="mk-page">
      <PageHeader
        eyebrow={eyebrow}
        title={
          <>
            {title} <DemoDataBadge />
          </>
        }
        actions={actions}
      />
      {children}
    </div>
  );
}

export type Column = 'price' | 'today' | 'month' | 'quarter' | 'whole' | 'volatility' | 'spark';

export interface TableRow {
  readonly symbol: string;
  readonly name: ReactNode;
  readonly sub?: ReactNode;
  readonly quote?: Quote;
  readonly figures: HistoryFigures;
  /** Overrides the standard cells of some columns. */
  readonly cells?: Partial<Record<Column, ReactNode>>;
}

const percentText = (v: number | undefined) => (v === undefined ? <span className="tone-muted">{DASH}</span> : formatPercentOf(v, 0));

function cell(row: TableRow, col: Column, decimals: number): ReactNode {
  const custom = row.cells?.[col];
  if (custom !== undefined) return custom;
  switch (col) {
    case 'price':
      return formatPrice(row.quote?.price || undefined, decimals);
    case 'today':
      return <QuoteChange quote={row.quote} />;
    case 'month':
      return <SignedPercent value={row.figures.month} />;
    case 'quarter':
      return <SignedPercent value={row.figures.quarter} />;
    case 'whole':
      return <SignedPercent value={row.figures.whole} />;
    case 'volatility':
      return percentText(row.figures.volatility);
    case 'spark':
      return <Sparkline values={row.figures.closes} />;
  }
}

/** A table of instruments: a name column and the chosen figure columns; a click opens or selects. */
export function InstrumentTable({
  heads,
  columns,
  rows,
  onPick,
  selected,
  priceDecimals = 2,
}: {
  readonly heads: readonly string[];
  readonly columns: readonly Column[];
  readonly rows: readonly TableRow[];
  readonly onPick: (symbol: string) => void;
  readonly selected?: string;
  readonly priceDecimals?: number;
}) {
  return (
    <table className="mk-table">
      <thead>
        <tr>
          {heads.map((h, i) => (
            <th key={h} className={i === 0 ? undefined : 'num'}>
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => (
          <tr
            key={r.symbol}
            data-symbol={r.symbol}
            className={r.symbol === selected ? 'selected' : undefined}
            onClick={() => onPick(r.symbol)}
          >
            <td>
              <div className="mk-name">{r.name}</div>
              {r.sub !== undefined && <div className="mk-sub">{r.sub}</div>}
            </td>
            {columns.map((c) => (
              <td key={c} className="num">
                {cell(r, c, priceDecimals)}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** A daily change in percent as the movers and tiles show it: sign, two decimals, " %". */
export function changeText(pct: number | null | undefined): string {
  if (typeof pct !== 'number' || !Number.isFinite(pct)) return DASH;
  return `${pct >= 0 ? '+' : '\u2212'}${Math.abs(pct).toFixed(2)} %`;
}

/** A labelled choice from (value, label) pairs. */
export function ChoiceField({
  label,
  value,
  options,
  onChange,
}: {
  readonly label: string;
  readonly value: string;
  readonly options: readonly (readonly [string, string])[];
  readonly onChange: (value: string) => void;
}) {
  return (
    <Field label={label}>
      <Select value={value} onChange={(e) => onChange(e.target.value)}>
        {options.map(([v, l]) => (
          <option key={v} value={v}>
            {l}
          </option>
        ))}
      </Select>
    </Field>
  );
}
