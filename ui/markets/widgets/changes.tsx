import { formatNumber, formatPercent } from '../../core/format';
import type { Quote } from '../../charts/market-types';
import './widgets.css';

const DASH = '\u2013';
const MINUS = '\u2212';

/** A quote's daily change in percent, coloured by direction. */
export function QuoteChange({ quote }: { readonly quote?: Pick<Quote, 'changePct'> | null }) {
  const pct = quote?.changePct;
  if (typeof pct !== 'number' || !Number.isFinite(pct)) return <span className="tone-muted">{DASH}</span>;
  const up = pct >= 0;
  return (
    <span className={up ? 'tone-up' : 'tone-down'}>
      {`${up ? '+' : MINUS}${formatNumber(Math.abs(pct), 2)} %`}
    </span>
  );
}

/** A fraction as a signed percentage, coloured by direction. */
export function SignedPercent({ value, decimals = 2 }: { readonly value?: number | null; readonly decimals?: number }) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return <span className="tone-muted">{DASH}</span>;
  return <span className={value >= 0 ? 'tone-up' : 'tone-down'}>{formatPercent(value, decimals, true)}</span>;
}
