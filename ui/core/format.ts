// Minimal stand-in for the shared formats until the core's module lands.
import { format as formatWithPattern, isValid, parseISO } from 'date-fns';
import { de } from 'date-fns/locale';
import { localToday } from './dates';
import type { DateText, MonthText } from './types';

function group(int: string): string {
  return int.replace(/\B(?=(\d{3})+(?!\d))/g, '\u2019');
}

export function formatNumber(value: number, decimals = 2): string {
  const fixed = Math.abs(value).toFixed(decimals);
  const [int, frac] = fixed.split('.');
  return `${value < 0 && Number(fixed) !== 0 ? '-' : ''}${group(int)}${frac ? `.${frac}` : ''}`;
}

export function formatAmount(value: number, currency: string, sign = false, decimals = 2): string {
  const prefix = value < -0.004 ? '\u2212' : sign && value > 0.004 ? '+' : '';
  return `${prefix}${currency} ${formatNumber(Math.abs(value), decimals)}`;
}

export function formatPercentOf(fraction: number, decimals = 0, sign = false): string {
  if (!Number.isFinite(fraction)) return '\u2013';
  return `${sign && fraction > 0 ? '+' : ''}${(fraction * 100).toFixed(decimals)} %`;
}

export function formatPercent(fraction: number | null | undefined, decimals = 1, sign = false): string {
  if (fraction == null || !Number.isFinite(fraction)) return '\u2013';
  const prefix = fraction < 0 ? '\u2212' : sign && fraction > 0 ? '+' : '';
  return `${prefix}${(Math.abs(fraction) * 100).toFixed(decimals)} %`;
}

export function formatPrice(value: number | null | undefined, decimals = 2): string {
  if (value == null || !Number.isFinite(value)) return '\u2013';
  const abs = Math.abs(value);
  return formatNumber(value, abs >= 1000 ? Math.min(decimals, 2) : abs < 1 ? Math.max(decimals, 4) : decimals);
}

export function formatQuantity(value: number): string {
  return formatNumber(value, 6).replace(/\.?0+$/, '');
}

export function formatLarge(value: number | null | undefined): string {
  if (value == null || !Number.isFinite(value)) return '\u2013';
  return formatPrice(value, 0);
}

export function formatDate(date: DateText, pattern = 'd. MMM yyyy'): string {
  const d = parseISO(date);
  return isValid(d) ? formatWithPattern(d, pattern, { locale: de }) : date;
}

export function formatMonth(month: MonthText, pattern = 'MMMM yyyy'): string {
  return formatDate(`${month}-01`, pattern);
}

export function today(): DateText {
  return localToday();
}

export function currentMonth(): MonthText {
  return localToday().slice(0, 7);
}

const LEADING_NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)/;

function readAmount(text: string): { value: number; rest: string } | null {
  const cleaned = String(text).replace(/['\u2019\s]/g, '').replace(',', '.');
  const m = LEADING_NUMBER.exec(cleaned);
  return m ? { value: Number(m[0]), rest: cleaned.slice(m[0].length) } : null;
}

export function parseAmount(text: string): number {
  return readAmount(text)?.value ?? Number.NaN;
}

export function parseAmountInput(text: string): number {
  const read = readAmount(text);
  if (!read || /[\d.,]/.test(read.rest)) return Number.NaN;
  return read.value;
}
