import { describe, expect, it } from 'vitest';
import { emptyDocument } from '../core/document';
import type { PersistedDocument } from '../core/types';
import { account, tx } from '../household/test-support';
import { listed, manual, option, quote, quotes, tx as ptx } from '../portfolio/test-fixtures';
import { sampleDocument } from '../core/sample-document';
import { HOLDINGS_RULES, holdingsValue } from '../portfolio/holdings';
import { depotHoldings, depotLeftOut, rebalanceRows } from './depot';
import { percent } from './numbers';
import { privateHome } from './private-home';

const doc = (fields: Partial<PersistedDocument>): PersistedDocument => ({ ...emptyDocument(), ...fields });

describe('private start page figures', () => {
  const accounts = [
    account({ id: 'giro', initialBalance: 2000 }),
    account({ id: '3a', type: 'pension', initialBalance: 10000 }),
    account({ id: 'alt', initialBalance: 500, archived: true }),
  ];
  const transactions = [
    tx({ type: 'expense', amount: 2500, date: '2025-06-03', accountId: 'giro' }),
    tx({ type: 'income', amount: 1000, date: '2025-06-25', accountId: 'giro' }),
    tx({ type: 'transfer', amount: 8000, date: '2025-06-27', accountId: 'giro', toAccountId: '3a' }),
  ];

  it('sums the accounts without archived and pension accounts, and shows a negative rest', () => {
    const h = privateHome(doc({ accounts, transactions }), '2025-06');
    expect(h.allAccounts).toBe(2000 - 2500 + 1000 - 8000);
    expect(h.rest).toBeLessThan(0);
  });

  it.each([
    { name: 'pension fund, 8000 paid, no rate', pension: { retirementAge: 65, employedWithPk: true }, max: 7258, open: 0, saving: 7258 * 0.25 },
    // The start page and the taxes page share one maximum: 20 % of the income without a pension fund.
    { name: 'no pension fund, income 100 000', pension: { retirementAge: 65, employedWithPk: false, grossIncome: 100000 }, max: 20000, open: 12000, saving: 2000 },
    { name: 'no pension fund, no income', pension: { retirementAge: 65, employedWithPk: false }, max: 36288, open: 28288, saving: 2000 },
  ])('3a card: $name', ({ pension, max, open, saving }) => {
    const h = privateHome(doc({ accounts, transactions, pension }), '2025-06');
    expect([h.pillar3a.maximum, h.pillar3a.open]).toEqual([max, open]);
    expect(h.pillar3a.saving).toBeCloseTo(saving, 9);
  });

  it('counts only listed positions', () => {
    const positions = [listed('A', []), manual('PE', 10, []), option({ underlying: 'X' }, [])];
    expect(privateHome(doc({ positions }), '2025-06').listed).toBe(1);
  });
});

describe('depot', () => {
  it('shows 0.0 % for a position bought at 100 with a fee and now at 101', () => {
    const d = depotHoldings([listed('A', [ptx('2025-01-02', 'buy', 10, 100, 10)])], 'CHF', quotes(quote('A', 101)));
    expect(percent(d.holdings[0].gain, 1, true)).toBe('0.0 %');
    expect([d.value, d.invested]).toEqual([1010, 1010]);
  });

  it('leaves sold-out, manual and option positions out and sorts by value, missing as 0', () => {
    const positions = [
      listed('GONE', [ptx('2025-01-02', 'buy', 1, 5), ptx('2025-02-02', 'sell', 1, 6)]),
      listed('USD', [ptx('2025-01-02', 'buy', 2, 50)], 'USD'),
      listed('SMALL', [ptx('2025-01-02', 'buy', 1, 10)]),
      listed('BIG', [ptx('2025-01-02', 'buy', 10, 10)]),
      manual('PE', 10, [ptx('2025-01-02', 'buy', 1, 10)]),
    ];
    const d = depotHoldings(positions, 'CHF', quotes(quote('USD', 60), quote('SMALL', 12), quote('BIG', 11)));
    expect(d.holdings.map((h) => h.position.symbol)).toEqual(['BIG', 'SMALL', 'USD']);
    const usd = d.holdings[2];
    // Without a USDCHF rate there is neither value nor invested amount, but the gain in USD is known.
    expect([usd.value, usd.invested]).toEqual([undefined, undefined]);
    expect(usd.gain).toBeCloseTo(0.2, 12);
    // The dollar holding has no value, so it stays out of both totals and is counted as unvalued.
    expect([d.value, d.invested, d.unvalued, d.missingRates]).toEqual([122, 110, 1, ['USD']]);
    expect(d.gain).toBeCloseTo(122 / 110 - 1, 12);
    expect(rebalanceRows(d).map((r) => [r.key, r.value, r.rate])).toEqual([
      ['p-BIG', 110, 1],
      ['p-SMALL', 12, 1],
      ['p-USD', 0, undefined],
    ]);
  });

  it('values a foreign holding with the remembered rate, and a holding without a price stays out of the gain', () => {
    const positions = [listed('USD', [ptx('2025-01-02', 'buy', 2, 50)], 'USD'), listed('NOQ', [ptx('2025-01-02', 'buy', 1, 1000)])];
    const d = depotHoldings(positions, 'CHF', quotes(quote('USD', 60)), { 'USDCHF.FOREX': 0.9 });
    expect(d.value).toBeCloseTo(108, 9);
    expect(d.invested).toBeCloseTo(90, 9);
    expect(d.gain).toBeCloseTo(0.2, 9);
    expect([d.unvalued, d.missingRates]).toEqual([1, []]);
  });

  it('shows every position of the document: the holdings it values, and the rest listed below them', () => {
    const { positions } = sampleDocument({ now: new Date('2026-06-15T10:00:00Z'), random: () => 0.5 });
    const held = depotHoldings(positions, 'CHF', undefined).holdings.map((h) => h.position.id);
    const leftOut = depotLeftOut(positions);
    expect([...held, ...leftOut.map((p) => p.id)].sort()).toEqual(positions.map((p) => p.id).sort());
    expect(leftOut.map((p) => p.type).sort()).toEqual(['Option', 'Private Equity']);
    // Whatever counts in the private net worth is among the depot's holdings.
    for (const row of holdingsValue(positions, 'CHF', undefined, HOLDINGS_RULES.netWorthPrivate).rows) expect(held).toContain(row.position.id);
  });

  it('has no total gain without an invested amount', () => {
    expect(depotHoldings([], 'CHF', undefined).gain).toBeUndefined();
  });
});
