import { describe, expect, it } from 'vitest';
import type { Asset } from '../core/types';
import { account, tx } from '../household/test-support';
import { listed, manual, option, quote, quotes, tx as ptx } from '../portfolio/test-fixtures';
import { isDebtKind } from './assets';
import { assetFormValid, netWorthQuoteSymbols, netWorthSeries, netWorthSummary, readAssetValue, sortedAssets, wealthRatios } from './net-worth';
import { percent, whole } from './numbers';

const asset = (id: string, kind: string, value: number): Asset => ({ id, name: id, kind, value, date: '2025-06-01' });

const accounts = [
  account({ id: 'giro', initialBalance: 1000 }),
  account({ id: '3a', type: 'pension', initialBalance: 5000 }),
  account({ id: 'old', initialBalance: 9999, archived: true }),
];
const transactions = [
  tx({ type: 'income', amount: 500, date: '2025-03-10', accountId: 'giro' }),
  tx({ type: 'transfer', amount: 200, date: '2025-05-02', accountId: 'giro', toAccountId: '3a' }),
  tx({ type: 'expense', amount: 50, date: '2025-05-20', accountId: 'old' }),
];
const base = { accounts, transactions, positions: [], assets: [], currency: 'CHF', edition: 'privat' };

describe('net worth summary', () => {
  it('splits liquid and pension accounts and leaves archived accounts out', () => {
    const s = netWorthSummary(base);
    expect([s.liquid, s.pensionAcc, s.depot, s.net]).toEqual([1300, 5200, 0, 6500]);
    expect(s.accounts.map((a) => a.id)).toEqual(['giro', '3a']);
    expect(s.depotLive).toBe(true);
  });

  const usd = listed('AAPL.US', [ptx('2025-01-02', 'buy', 10, 150, 5)], 'USD');
  const chf = listed('NESN.SW', [ptx('2025-01-02', 'buy', 10, 90)]);
  const pe = manual('PE', 2500, [ptx('2025-01-02', 'buy', 2, 2000)]);
  const opt = option({ underlying: 'NVDA.US' }, [ptx('2025-01-02', 'buy', 1, 9)]);
  it.each([
    // Dollars are never added to francs: without any USDCHF rate the position stays out and is named.
    { name: 'USD without rate left out', positions: [usd, chf], q: quotes(quote('AAPL.US', 200), quote('NESN.SW', 100)), edition: 'privat', depot: 1000, live: false, missing: ['USD'] },
    { name: 'USD at the remembered rate', positions: [usd], q: quotes(quote('AAPL.US', 200)), known: { 'USDCHF.FOREX': 0.8 }, edition: 'privat', depot: 1600, live: false },
    { name: 'USD with rate at market', positions: [usd], q: quotes(quote('AAPL.US', 200), quote('USDCHF.FOREX', 0.9)), edition: 'privat', depot: 1800, live: true },
    { name: 'no quotes at all', positions: [chf], q: undefined, edition: 'privat', depot: 900, live: false },
    { name: 'manual position left out in the private edition', positions: [chf, pe], q: quotes(quote('NESN.SW', 100)), edition: 'privat', depot: 1000, live: true },
    { name: 'manual position at its price in the business edition', positions: [chf, pe], q: quotes(quote('NESN.SW', 100)), edition: 'business', depot: 6000, live: true },
    { name: 'options never', positions: [opt, chf], q: quotes(quote('NESN.SW', 100), quote('NVDA.US', 300)), edition: 'business', depot: 1000, live: true },
  ])('$name', ({ positions, q, known, edition, depot, live, missing }) => {
    const s = netWorthSummary({ ...base, positions, edition }, q, known);
    expect(s.depot).toBeCloseTo(depot, 9);
    expect(s.net).toBeCloseTo(6500 + depot, 9);
    expect(s.depotLive).toBe(live);
    expect(s.depotMissingRates).toEqual(missing ?? []);
  });

  it('adds assets and subtracts debts by kind; unknown kinds are assets', () => {
    const s = netWorthSummary({ ...base, assets: [asset('flat', 'immobilie', 100000), asset('loan', 'hypothek', 60000), asset('x', 'raumschiff', 10)] });
    expect([s.assets, s.debts, s.net]).toEqual([100010, 60000, 6500 + 100010 - 60000]);
    expect([isDebtKind('kredit'), isDebtKind('raumschiff')]).toEqual([true, false]);
  });

  it('asks for listed symbols first, then the FX pairs of foreign currencies', () => {
    const symbols = netWorthQuoteSymbols([usd, chf, pe, opt, listed('VT.US', [], 'USD')], 'CHF');
    expect(symbols).toEqual(['AAPL.US', 'NESN.SW', 'VT.US', 'USDCHF.FOREX']);
  });
});

describe('twelve-month development', () => {
  it('gives one flat point per month end with balances as of that day plus today’s other values', () => {
    const points = netWorthSeries(base, { depot: 1000, assets: 500, debts: 200 }, '2025-06');
    expect(points).toHaveLength(12);
    expect(new Date(points[0].t).toISOString()).toBe('2024-07-31T00:00:00.000Z');
    expect(new Date(points[11].t).toISOString()).toBe('2025-06-30T00:00:00.000Z');
    const rest = 1300;
    // Before March: opening balances only; the archived account never counts.
    expect(points[0]).toEqual({ t: points[0].t, o: 6000 + rest, h: 6000 + rest, l: 6000 + rest, c: 6000 + rest, v: 0 });
    expect(points.map((p) => p.c).slice(7)).toEqual([6000, 6500, 6500, 6500, 6500].map((v) => v + rest));
    // The February point ends on the 28th in a common year.
    expect(new Date(points[7].t).toISOString()).toBe('2025-02-28T00:00:00.000Z');
  });
});

describe('ratios', () => {
  const summary = (liquid: number, assets: readonly Asset[]) =>
    netWorthSummary({ ...base, accounts: [account({ id: 'g', initialBalance: liquid })], transactions: [], assets });

  it('computes the reserve, loan-to-value, debt ratio and composition', () => {
    const assets = [asset('flat', 'immobilie', 1150000), asset('mortgage', 'hypothek', 780000), asset('car', 'fahrzeug', 24000)];
    const r = wealthRatios(summary(26000, assets), assets, 5200);
    expect(r.reserveMonths).toBe(5);
    expect(percent(r.loanToValue)).toBe('68 %');
    expect(r.loanToValueWarning).toBe(true);
    expect(r.composition.map((c) => c.key)).toEqual(['liquid', 'immobilie', 'fahrzeug']);
    expect(r.compositionSum).toBe(1200000);
    expect(percent(r.debtRatio)).toBe('65 %');
    expect(percent(r.composition[0].share)).toBe('2 %');
  });

  it('does not warn at two thirds or below', () => {
    const assets = [asset('flat', 'immobilie', 900000), asset('mortgage', 'hypothek', 600000)];
    expect(wealthRatios(summary(0, assets), assets, 0).loanToValueWarning).toBe(false);
  });

  it('shows "–" where a denominator is zero', () => {
    const r = wealthRatios(summary(0, []), [], 0);
    expect([r.reserveMonths, r.loanToValue, r.debtRatio]).toEqual([null, null, null]);
    expect([whole(r.reserveMonths, 1), percent(r.loanToValue), percent(r.debtRatio)]).toEqual(['–', '–', '–']);
    expect(r.composition).toEqual([]);
  });

  it('lists assets before debts, each by value descending', () => {
    const sorted = sortedAssets([asset('m', 'hypothek', 5), asset('a', 'fahrzeug', 1), asset('b', 'immobilie', 9), asset('k', 'kredit', 7)]);
    expect(sorted.map((a) => a.id)).toEqual(['b', 'a', 'k', 'm']);
  });
});

describe('asset form value', () => {
  it.each([
    ['', 0, true],
    ['1’150’000', 1150000, true],
    ["24'000,50", 24000.5, true],
    ['0x10', NaN, false],
    ['1e3', NaN, false],
    ['Infinity', NaN, false],
    ['zwölf', NaN, false],
    ['-5', -5, false],
  ])('%j reads as %d', (text, value, valid) => {
    expect(readAssetValue(text)).toBe(value);
    expect(assetFormValid('Wohnung', text)).toBe(valid);
  });

  it('needs a name', () => {
    expect(assetFormValid('  ', '100')).toBe(false);
  });
});
