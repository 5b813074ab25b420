// Display texts of research figures: "–" for anything missing, the minus sign U+2212 for negative
// values, the Swiss number formats for the rest.
import { formatLarge, formatNumber, formatPercent } from '../../core/format';

export const DASH = '\u2013';
const MINUS = '\u2212';

const known = (v: number | null | undefined): v is number => typeof v === 'number' && Number.isFinite(v);

/** A number with the given decimals. */
export function numText(v: number | null | undefined, decimals = 2): string {
  if (!known(v)) return DASH;
  const body = formatNumber(Math.abs(v), decimals);
  return v < 0 && body !== formatNumber(0, decimals) ? MINUS + body : body;
}

/** A fraction as percent; with `sign` a "+" in front of positive values. */
export function pctText(v: number | null | undefined, decimals = 1, sign = false): string {
  return formatPercent(known(v) ? v : undefined, decimals, sign);
}

/** Large figures ("2.50 Mrd."), negative ones with the minus sign. */
export function largeText(v: number | null | undefined): string {
  if (!known(v)) return DASH;
  return v < 0 ? MINUS + formatLarge(-v) : formatLarge(v);
}

/** "+1.5 %" or "−1.5 %" from a value already in percent. */
export function percentPointsText(v: number | null | undefined, decimals = 2, space = true): string {
  if (!known(v)) return DASH;
  return `${v >= 0 ? '+' : MINUS}${formatNumber(Math.abs(v), decimals)}${space ? ' %' : '%'}`;
}

/** The tone class of a signed figure; none for a missing one. */
export function toneOf(v: number | null | undefined): string {
  if (!known(v)) return 'tone-muted';
  return v >= 0 ? 'tone-up' : 'tone-down';
}
