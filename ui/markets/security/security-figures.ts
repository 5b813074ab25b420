// Figures of the security page that are computed rather than read: the own position in simple
// sums, the proposed alert price, the 52-week marker, the page's currency and which tabs it shows.
import { suggestedMark } from '../../charts/alerts/alerts';
import type { Edition, Position } from '../../core/types';

export interface OwnPosition {
  readonly quantity: number;
  /** (Σ bought quantity × price + fee) / Σ bought quantity; sells leave it unchanged. */
  readonly average: number;
  /** Undefined without a price. */
  readonly value: number | undefined;
  readonly gain: number | undefined;
}

/** The page's own plain sums in the position's currency, not the average-cost basis of the portfolio. */
export function ownPosition(position: Pick<Position, 'txs'>, price: number | undefined): OwnPosition {
  let bought = 0;
  let sold = 0;
  let cost = 0;
  for (const tx of position.txs) {
    if (tx.type === 'buy') {
      bought += tx.quantity;
      cost += tx.quantity * tx.price + tx.fee;
    } else if (tx.type === 'sell') sold += tx.quantity;
  }
  const quantity = bought - sold;
  const average = bought > 0 ? cost / bought : 0;
  const known = price !== undefined && Number.isFinite(price) && price > 0;
  const value = known ? quantity * price : undefined;
  return { quantity, average, value, gain: value === undefined ? undefined : value - quantity * average };
}

/** The alert the page proposes: five percent above the price; none without a price. */
export function proposedAlertValue(price: number | undefined): number | undefined {
  if (price === undefined || !Number.isFinite(price) || price <= 0) return undefined;
  return suggestedMark(price);
}

/** Where the price sits between the 52-week low and high, 0 … 1; a zero span counts as 1. */
export function rangePosition(price: number, low: number, high: number): number {
  const span = high - low === 0 ? 1 : high - low;
  return Math.min(1, Math.max(0, (price - low) / span));
}

/** The profile's currency, else the quote's, else the own position's, else empty. */
export function pageCurrency(...candidates: (string | null | undefined)[]): string {
  for (const c of candidates) if (typeof c === 'string' && c !== '') return c;
  return '';
}

export const isShare = (type: string | null | undefined): boolean => typeof type === 'string' && type.toLowerCase().includes('stock');
export const isCrypto = (symbol: string): boolean => symbol.toUpperCase().endsWith('.CC');

export type SecurityTab =
  | 'overview'
  | 'financials'
  | 'valuation'
  | 'estimates'
  | 'dividends'
  | 'owners'
  | 'connections'
  | 'filings'
  | 'orderbook'
  | 'news'
  | 'notes';

const tabLabels: readonly { readonly key: SecurityTab; readonly label: string }[] = [
  { key: 'overview', label: 'Überblick' },
  { key: 'financials', label: 'Finanzen' },
  { key: 'valuation', label: 'Bewertung' },
  { key: 'estimates', label: 'Schätzungen' },
  { key: 'dividends', label: 'Dividenden' },
  { key: 'owners', label: 'Eigentümer' },
  { key: 'connections', label: 'Verbindungen' },
  { key: 'filings', label: 'Filings' },
  { key: 'orderbook', label: 'Orderbuch' },
  { key: 'news', label: 'News' },
  { key: 'notes', label: 'Notizen' },
];

const researchTabs = new Set<SecurityTab>(['financials', 'valuation', 'estimates', 'dividends', 'owners', 'connections', 'filings']);

/** The tabs an instrument gets: research for shares in the business edition, the book for crypto. */
export function securityTabs(opts: { readonly share: boolean; readonly crypto: boolean; readonly edition: Edition }) {
  const business = opts.edition === 'business';
  return tabLabels.filter(({ key }) => {
    if (researchTabs.has(key)) return opts.share && business;
    if (key === 'orderbook') return opts.crypto;
    if (key === 'notes') return business;
    return true;
  });
}
