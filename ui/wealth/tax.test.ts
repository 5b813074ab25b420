import { describe, expect, it } from 'vitest';
import { account, category, tx } from '../household/test-support';
import { listed, tx as ptx } from '../portfolio/test-fixtures';
import { bookingFigures, securitiesCsv, securitiesList, yearEndBalances } from './tax';

describe('figures from the bookings', () => {
  it('sums the year’s expenses of the first category with each exact name and the 3a transfers', () => {
    const categories = [category({ id: 'g1', name: 'Gesundheit' }), category({ id: 'g2', name: 'Gesundheit' }), category({ id: 's', name: 'Steuern' })];
    const accounts = [account({ id: 'giro' }), account({ id: '3a', type: 'pension' })];
    const transactions = [
      tx({ type: 'expense', amount: 120, date: '2024-02-01', accountId: 'giro', categoryId: 'g1' }),
      tx({ type: 'expense', amount: 80, date: '2024-12-31', accountId: 'giro', categoryId: 'g1' }),
      tx({ type: 'expense', amount: 999, date: '2024-05-01', accountId: 'giro', categoryId: 'g2' }),
      tx({ type: 'expense', amount: 55, date: '2025-01-01', accountId: 'giro', categoryId: 'g1' }),
      tx({ type: 'income', amount: 40, date: '2024-03-01', accountId: 'giro', categoryId: 's' }),
      tx({ type: 'expense', amount: 680, date: '2024-03-15', accountId: 'giro', categoryId: 's' }),
      tx({ type: 'transfer', amount: 587, date: '2024-06-27', accountId: 'giro', toAccountId: '3a' }),
    ];
    expect(bookingFigures({ accounts, categories, transactions }, 2024).map((f) => f.amount)).toEqual([200, 0, 680, 0, 587]);
  });

  it('gives the balances at 31 December of accounts that are not archived', () => {
    const accounts = [account({ id: 'giro', initialBalance: 100 }), account({ id: 'x', archived: true })];
    const transactions = [
      tx({ type: 'income', amount: 50, date: '2024-12-31', accountId: 'giro' }),
      tx({ type: 'income', amount: 70, date: '2025-01-01', accountId: 'giro' }),
    ];
    expect(yearEndBalances({ accounts, transactions }, 2024).map((r) => [r.account.id, r.balance])).toEqual([['giro', 150]]);
  });
});

describe('securities list', () => {
  const roundTrip = listed('RT', [ptx('2024-01-10', 'buy', 10, 5), ptx('2024-12-15', 'sell', 10, 6)]);
  const nextYear = listed('NY', [ptx('2025-01-01', 'buy', 3, 5)]);
  const held = listed('NESN.SW', [ptx('2023-05-02', 'buy', 40, 92.4), ptx('2024-03-01', 'sell', 15, 95)]);
  const crypto = { ...listed('BTC', [ptx('2024-02-02', 'buy', 0.0000001, 60000)], 'USD'), name: 'Bitcoin "Cold"; Wallet' };

  it('holds the positions with a quantity at year end, in document order', () => {
    expect(securitiesList([roundTrip, nextYear, held, crypto], 2024).map((r) => [r.position.symbol, r.quantity])).toEqual([
      ['NESN.SW', 25],
      ['BTC', 0.0000001],
    ]);
  });

  it('writes the CSV with quoted names, doubled quotes and plain decimals', () => {
    const csv = securitiesCsv(securitiesList([held, crypto], 2024));
    expect(csv).toBe(
      'Valor/Symbol;Bezeichnung;Währung;Anzahl per 31.12.\n' + 'NESN.SW;"NESN.SW";CHF;25\n' + 'BTC;"Bitcoin ""Cold""; Wallet";USD;0.0000001',
    );
  });
});
