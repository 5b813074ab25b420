import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import {
  currentMonth,
  formatAmount,
  formatDate,
  formatLarge,
  formatMonth,
  formatNumber,
  formatPercent,
  formatPercentOf,
  formatPrice,
  formatQuantity,
  parseAmount,
  parseAmountInput,
  today,
} from './format';

const M = '\u2212';
const G = '\u2019';

type Case = readonly [string, () => string, string];

const CASES: readonly Case[] = [
  ['number default', () => formatNumber(1234567.891), `1${G}234${G}567.89`],
  ['number no decimals', () => formatNumber(999.5, 0), `1${G}000`],
  ['number small', () => formatNumber(12), '12.00'],
  ['number half rounds away from zero', () => formatNumber(1.005), '1.01'],
  ['number carries through nines', () => formatNumber(99999.995), `100${G}000.00`],
  // Every shown figure uses the minus sign U+2212, never the hyphen.
  ['number negative', () => formatNumber(-1234.5, 1), `\u22121${G}234.5`],
  ['number that rounds to zero has no sign', () => formatNumber(-0.001), '0.00'],
  ['number tiny exponent form', () => formatNumber(1e-7, 2), '0.00'],
  ['number huge exponent form', () => formatNumber(1.5e21, 0), `1${G}500${G}000${G}000${G}000${G}000${G}000${G}000`],
  ['number not finite', () => formatNumber(Number.NaN), '–'],
  ['amount', () => formatAmount(1234.5, 'CHF'), `CHF 1${G}234.50`],
  ['amount negative', () => formatAmount(-12, 'CHF'), `${M}CHF 12.00`],
  ['amount near zero', () => formatAmount(-0.003, 'CHF'), 'CHF 0.00'],
  ['amount rounding to zero has no sign', () => formatAmount(-0.004999, 'CHF'), 'CHF 0.00'],
  ['amount rounding away from zero keeps its sign', () => formatAmount(-0.005, 'CHF'), `${M}CHF 0.01`],
  ['amount no decimals rounds before the sign', () => formatAmount(-0.4, 'EUR', true, 0), 'EUR 0'],
  ['amount positive with sign', () => formatAmount(3.2, 'EUR', true), '+EUR 3.20'],
  ['amount zero with sign', () => formatAmount(0.002, 'EUR', true), 'EUR 0.00'],
  ['percent of', () => formatPercentOf(0.1234), '12 %'],
  ['percent of decimals and sign', () => formatPercentOf(0.01234, 1, true), '+1.2 %'],
  ['percent of negative', () => formatPercentOf(-0.05), '\u22125 %'],
  ['quantity negative', () => formatQuantity(-1.5), '\u22121.5'],
  ['percent of all lost', () => formatPercentOf(-1, 0, true), '\u2212100 %'],
  ['percent of rounding to zero', () => formatPercentOf(-0.0001), '0 %'],
  ['percent of not finite', () => formatPercentOf(Number.POSITIVE_INFINITY), '–'],
  ['percent of large has no grouping', () => formatPercentOf(123.4), '12340 %'],
  ['percent', () => formatPercent(0.01234), '1.2 %'],
  ['percent negative', () => formatPercent(-0.015, 1), `${M}1.5 %`],
  ['percent signed', () => formatPercent(0.2, 0, true), '+20 %'],
  ['percent rounding to zero', () => formatPercent(-0.00001, 1, true), '0.0 %'],
  ['percent missing', () => formatPercent(undefined), '–'],
  ['price below one', () => formatPrice(0.5), '0.5000'],
  ['price thousand or more', () => formatPrice(1234.56789, 4), `1${G}234.57`],
  ['price ordinary', () => formatPrice(12.3), '12.30'],
  ['price missing', () => formatPrice(null), '–'],
  ['quantity', () => formatQuantity(1234.5), `1${G}234.5`],
  ['quantity six decimals', () => formatQuantity(0.12345678), '0.123457'],
  ['quantity whole', () => formatQuantity(3), '3'],
  ['large billions', () => formatLarge(2.5e9), '2.50 Mrd.'],
  ['large trillions', () => formatLarge(-3.456e12), '\u22123.46 Bio.'],
  ['large millions', () => formatLarge(12_345_678), '12.3 Mio.'],
  ['large below a million', () => formatLarge(950_000), `950${G}000`],
  ['large missing', () => formatLarge(Number.NaN), '–'],
  ['date', () => formatDate('2026-03-05', undefined, 'de'), '5. März 2026'],
  ['date pattern', () => formatDate('2026-12-24', 'EEEE, d. MMMM yyyy', 'de'), 'Donnerstag, 24. Dezember 2026'],
  ['date english', () => formatDate('2026-03-05', 'd MMMM yyyy', 'en'), '5 March 2026'],
  ['date french', () => formatDate('2026-03-05', 'd MMMM yyyy', 'fr'), '5 mars 2026'],
  ['date italian', () => formatDate('2026-03-05', 'd MMMM yyyy', 'it'), '5 marzo 2026'],
  ['date unreadable', () => formatDate('31.12.2026'), '31.12.2026'],
  // The views' German patterns follow the language: no point after the day before a month name.
  ['german pattern in english', () => formatDate('2026-12-12', 'EEEE · d. MMMM', 'en'), 'Saturday · 12 December'],
  ['german default in english', () => formatDate('2026-12-25', undefined, 'en'), '25 Dec 2026'],
  ['german pattern in french', () => formatDate('2026-12-12', 'd. MMMM yyyy, HH:mm', 'fr'), '12 décembre 2026, 00:00'],
  ['german pattern in italian', () => formatDate('2026-12-25', 'd. MMM', 'it'), '25 dic'],
  ['numeric dates stay swiss', () => formatDate('2026-12-25', 'dd.MM.yyyy', 'en'), '25.12.2026'],
  ['month', () => formatMonth('2026-03', undefined, 'de'), 'März 2026'],
  ['month unreadable', () => formatMonth('März'), 'März'],
];

function runCases(): void {
  it.each(CASES)('%s', (_label, run, expected) => {
    expect(run()).toBe(expected);
  });
}

describe('formats', () => {
  runCases();

  it('today and the current month are local calendar texts', () => {
    expect(today()).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    expect(currentMonth()).toBe(today().slice(0, 7));
  });
});

describe('formats without any Intl service', () => {
  // Digits and grouping must not come from the engine's ICU: with Intl gone the results are the same.
  const saved = {
    intl: globalThis.Intl,
    toLocaleString: Number.prototype.toLocaleString,
    toLocaleDateString: Date.prototype.toLocaleDateString,
  };
  beforeAll(() => {
    const refuse = () => {
      throw new Error('Intl used');
    };
    vi.stubGlobal('Intl', new Proxy({}, { get: refuse }));
    Number.prototype.toLocaleString = refuse;
    Date.prototype.toLocaleDateString = refuse;
  });
  afterAll(() => {
    vi.unstubAllGlobals();
    globalThis.Intl = saved.intl;
    Number.prototype.toLocaleString = saved.toLocaleString;
    Date.prototype.toLocaleDateString = saved.toLocaleDateString;
  });
  it('really has no Intl while these run', () => {
    expect(() => new Intl.NumberFormat('de-CH').format(1)).toThrow();
    expect(() => (1234).toLocaleString()).toThrow();
  });
  runCases();
});

describe('parseAmount', () => {
  it.each([
    [`1${G}234,50 CHF`, 1234.5],
    ["1'234.50", 1234.5],
    [' 12 ', 12],
    ['-3,5', -3.5],
    ['.5', 0.5],
    ['1,234.50', 1.234],
    ['12abc', 12],
    ['CHF 12', Number.NaN],
    ['', Number.NaN],
  ])('reads %j as %s', (text, expected) => {
    expect(parseAmount(text)).toBe(expected);
  });
});

describe('parseAmountInput', () => {
  it.each([
    ['12,50 CHF', 12.5],
    [`1${G}234.50`, 1234.5],
    ["1'234.50", 1234.5],
    ['1 000', 1000],
    ['7', 7],
    ['1,234.50', Number.NaN],
    ['1.234,50', Number.NaN],
    ['12,5,0', Number.NaN],
    ['1e5', Number.NaN],
    ['12 CHF 3', Number.NaN],
    ['abc', Number.NaN],
    ['', Number.NaN],
  ])('reads %j as %s', (text, expected) => {
    expect(parseAmountInput(text)).toBe(expected);
  });
});
