// Stand-in for the shared formats until the core module lands.
import { localToday } from './dates';

const cache = new Map<number, Intl.NumberFormat>();
function nf(decimals: number): Intl.NumberFormat {
  let f = cache.get(decimals);
  if (!f) {
    f = new Intl.NumberFormat('de-CH', { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
    cache.set(decimals, f);
  }
  return f;
}

export function formatNumber(value: number, decimals = 2): string {
  return nf(decimals).format(value).replace(/['\u2019]/g, '\u2019');
}
export function formatAmount(value: number, currency: string, sign = false, decimals = 2): string {
  const prefix = value < -0.004 ? '\u2212' : sign && value > 0.004 ? '+' : '';
  return `${prefix}${currency} ${formatNumber(Math.abs(value), decimals)}`;
}
export function formatPercentOf(fraction: number, decimals = 0, sign = false): string {
  if (!Number.isFinite(fraction)) return '\u2013';
  return `${sign && fraction > 0 ? '+' : ''}${(fraction * 100).toFixed(decimals)} %`;
}
export function formatPercent(fraction: number | undefined, decimals = 1, sign = false): string {
  if (fraction === undefined || !Number.isFinite(fraction)) return '\u2013';
  const s = fraction < 0 ? '\u2212' : sign && fraction > 0 ? '+' : '';
  return `${s}${(Math.abs(fraction) * 100).toFixed(decimals)} %`;
}
export function formatPrice(value: number | undefined, decimals = 2): string {
  if (value === undefined || !Number.isFinite(value)) return '\u2013';
  const a = Math.abs(value);
  return formatNumber(value, a >= 1000 ? Math.min(decimals, 2) : a < 1 ? Math.max(decimals, 4) : decimals);
}
export function formatQuantity(value: number): string {
  return new Intl.NumberFormat('de-CH', { maximumFractionDigits: 6 }).format(value).replace(/'/g, '\u2019');
}
export function formatLarge(value: number | undefined): string {
  if (value === undefined || !Number.isFinite(value)) return '\u2013';
  const a = Math.abs(value);
  if (a >= 1e12) return `${(value / 1e12).toFixed(2)} Bio.`;
  if (a >= 1e9) return `${(value / 1e9).toFixed(2)} Mrd.`;
  if (a >= 1e6) return `${(value / 1e6).toFixed(1)} Mio.`;
  return formatPrice(value, 0);
}
export function formatDate(date: string, _pattern = 'd. MMM yyyy'): string {
  return date;
}
export function formatMonth(month: string, _pattern = 'MMMM yyyy'): string {
  return month;
}
export function today(): string {
  return localToday();
}
export function currentMonth(): string {
  return localToday().slice(0, 7);
}
export function parseAmount(text: string): number {
  const t = text.replace(/['\u2019\s]/g, '').replace(',', '.');
  const m = /^[-+]?\d*\.?\d+/.exec(t);
  return m ? Number(m[0]) : NaN;
}
export function parseAmountInput(text: string): number {
  const t = text.replace(/['\u2019\s]/g, '').replace(/[A-Za-z]+$/, '');
  if (/\d.*,.*\./.test(t)) return NaN;
  const m = /^([-+]?\d*[.,]?\d+)$/.exec(t);
  return m ? Number(m[1].replace(',', '.')) : NaN;
}
