// Shared number and date formats of the interface (Swiss German numbers in every language).

const numberFormats = new Map<number, Intl.NumberFormat>();

function numberFormat(decimals: number): Intl.NumberFormat {
  let f = numberFormats.get(decimals);
  if (!f) {
    f = new Intl.NumberFormat('en-US', { minimumFractionDigits: decimals, maximumFractionDigits: decimals, useGrouping: true });
    numberFormats.set(decimals, f);
  }
  return f;
}

export function formatNumber(value: number, decimals = 2): string {
  return numberFormat(decimals).format(value).replace(/,/g, '\u2019');
}

export function formatAmount(value: number, currency: string, sign = false, decimals = 2): string {
  const prefix = value < -0.004 ? '\u2212' : sign && value > 0.004 ? '+' : '';
  return `${prefix}${currency} ${formatNumber(Math.abs(value), decimals)}`;
}

export function formatPercentOf(fraction: number, decimals = 0, sign = false): string {
  if (!Number.isFinite(fraction)) return '–';
  return `${sign && fraction > 0 ? '+' : ''}${(fraction * 100).toFixed(decimals)} %`;
}

export function formatPercent(fraction: number | null | undefined, decimals = 1, sign = false): string {
  if (fraction == null || !Number.isFinite(fraction)) return '–';
  const prefix = fraction < 0 ? '\u2212' : sign && fraction > 0 ? '+' : '';
  return `${prefix}${(Math.abs(fraction) * 100).toFixed(decimals)} %`;
}

export function formatPrice(value: number | null | undefined, decimals = 2): string {
  if (value == null || !Number.isFinite(value)) return '–';
  const a = Math.abs(value);
  const d = a >= 1000 ? Math.min(2, decimals) : a < 1 ? Math.max(4, decimals) : decimals;
  return formatNumber(value, d);
}

export function formatQuantity(value: number): string {
  return formatNumber(value, 6).replace(/\.?0+$/, '');
}

export function formatLarge(value: number | null | undefined): string {
  if (value == null || !Number.isFinite(value)) return '–';
  const a = Math.abs(value);
  if (a >= 1e12) return `${(value / 1e12).toFixed(2)} Bio.`;
  if (a >= 1e9) return `${(value / 1e9).toFixed(2)} Mrd.`;
  if (a >= 1e6) return `${(value / 1e6).toFixed(1)} Mio.`;
  return formatPrice(value, 0);
}

export function formatDate(date: string, _pattern = 'd. MMM yyyy'): string {
  return date;
}

export function formatMonth(month: string, pattern = 'MMMM yyyy'): string {
  return formatDate(`${month}-01`, pattern);
}

function pad(n: number): string {
  return String(n).padStart(2, '0');
}

export function today(): string {
  const d = new Date();
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

export function currentMonth(): string {
  return today().slice(0, 7);
}

export function parseAmount(text: string): number {
  const m = /^[-+]?(\d+\.?\d*|\.\d+)/.exec(text.replace(/['\u2019\s]/g, '').replace(',', '.'));
  return m ? Number(m[0]) : NaN;
}

export function parseAmountInput(text: string): number {
  const cleaned = text.replace(/['\u2019\s]/g, '').replace(',', '.');
  const m = /^[-+]?(\d+\.?\d*|\.\d+)/.exec(cleaned);
  if (!m) return NaN;
  return /[\d.,]/.test(cleaned.slice(m[0].length)) ? NaN : Number(m[0]);
}
