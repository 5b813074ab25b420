// Small pure helpers the market widgets and pages share.
import type { Candle } from '../charts/market-types';

/** The service's instrument type as a German label; tested in this order, case-insensitively. */
export function instrumentTypeLabel(type: string | null | undefined): string {
  if (!type) return '';
  const t = type.toLowerCase();
  if (t.includes('stock')) return 'Aktie';
  if (t.includes('etf')) return 'ETF';
  if (t.includes('fund')) return 'Fonds';
  if (t.includes('crypto')) return 'Krypto';
  if (t.includes('currency') || t.includes('forex')) return 'Devisen';
  if (t.includes('index')) return 'Index';
  return type;
}

/** Return over the last n bars as a fraction; with n or fewer bars, over the whole list. */
export function returnOverBars(candles: readonly Candle[] | null | undefined, n: number): number | undefined {
  if (!candles || candles.length < 2) return undefined;
  const last = candles[candles.length - 1].c;
  const base = candles.length > n ? candles[candles.length - 1 - n].c : candles[0].c;
  if (!Number.isFinite(last) || !Number.isFinite(base) || base === 0) return undefined;
  return last / base - 1;
}

/**
 * A link from service data, only when it is an absolute http or https address; anything else
 * (javascript:, data:, relative paths, malformed text) is shown as plain text instead.
 */
export function safeLink(url: string | null | undefined): string | null {
  if (typeof url !== 'string' || url.trim() === '') return null;
  try {
    const parsed = new URL(url.trim());
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? parsed.href : null;
  } catch {
    return null;
  }
}
