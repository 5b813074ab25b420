// Price alerts: the four conditions, when an alert fires against a quote, its description and the
// message of a firing, the alert lines a chart shows and the reading of a typed mark.
import type { PriceAlert } from '../../core/types';
import type { PriceLevel } from '../chart/types';
import { plainNumber } from '../indicators/catalog';
import type { Quote } from '../market-types';

export type AlertCondition = 'above' | 'below' | 'changeAbove' | 'changeBelow';

export const alertConditions: readonly { readonly value: AlertCondition; readonly label: string; readonly unit: '' | '%' }[] = [
  { value: 'above', label: 'Kurs steigt über', unit: '' },
  { value: 'below', label: 'Kurs fällt unter', unit: '' },
  { value: 'changeAbove', label: 'Tagesgewinn über', unit: '%' },
  { value: 'changeBelow', label: 'Tagesverlust über', unit: '%' },
];

export function isPriceCondition(condition: string): boolean {
  return condition === 'above' || condition === 'below';
}

/** The condition label and the value, with " %" for the day-change conditions. */
export function describeAlert(alert: Pick<PriceAlert, 'condition' | 'value'>): string {
  const entry = alertConditions.find((c) => c.value === alert.condition);
  const text = `${entry?.label ?? alert.condition} ${plainNumber(alert.value)}`;
  return entry?.unit === '%' ? `${text} %` : text;
}

/** The price of a quote, or null when it has none (missing, not a number or 0). */
export function quotePrice(quote: Pick<Quote, 'price'> | undefined): number | null {
  const p = quote?.price;
  return typeof p === 'number' && Number.isFinite(p) && p !== 0 ? p : null;
}

/** Whether the alert's condition holds for a price and a day change in percent (marks included). */
export function conditionHolds(alert: Pick<PriceAlert, 'condition' | 'value'>, price: number, changePct: number): boolean {
  switch (alert.condition) {
    case 'above':
      return price >= alert.value;
    case 'below':
      return price <= alert.value;
    case 'changeAbove':
      return changePct >= alert.value;
    case 'changeBelow':
      return changePct <= -alert.value;
    default:
      return false;
  }
}

/** The price and day change an alert is checked with, or null when the quote has no price. */
export function quoteReading(quote: Quote | undefined): { price: number; changePct: number } | null {
  const price = quotePrice(quote);
  if (price === null) return null;
  const pct = quote?.changePct;
  return { price, changePct: typeof pct === 'number' && Number.isFinite(pct) ? pct : 0 };
}

/** "Name: description (jetzt price)". */
export function alertMessage(alert: PriceAlert, price: number): string {
  return `${alert.name || alert.symbol}: ${describeAlert(alert)} (jetzt ${plainNumber(price)})`;
}

/** The chart lines of a symbol's active price alerts. */
export function alertLevels(alerts: readonly PriceAlert[], symbol: string): PriceLevel[] {
  const key = symbol.toUpperCase();
  return alerts
    .filter((a) => a.active && a.symbol.toUpperCase() === key && isPriceCondition(a.condition))
    .map((a) => ({ price: a.value, label: `Alarm ${a.condition === 'above' ? 'über' : 'unter'} ${plainNumber(a.value)}` }));
}

/** A typed mark: the first comma read as a point; a number above 0, or null. */
export function parseAlertValue(text: string): number | null {
  const s = text.trim().replace(',', '.');
  if (!/^[+]?(\d+\.?\d*|\.\d+)$/.test(s)) return null;
  const v = Number(s);
  return Number.isFinite(v) && v > 0 ? v : null;
}

/** The distance of a price alert's mark from the price, as "+4.2 % entfernt"; "–" without one. */
export function alertDistance(alert: PriceAlert, price: number | null): string {
  if (!isPriceCondition(alert.condition) || price === null) return '–';
  const d = alert.value / price - 1;
  return `${d < 0 ? '−' : '+'}${(Math.abs(d) * 100).toFixed(1)} % entfernt`;
}

/** A suggested mark 5 % above a price, to 4 significant digits. */
export function suggestedMark(price: number): number {
  return Number((price * 1.05).toPrecision(4));
}
