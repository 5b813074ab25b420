import { describe, expect, it } from 'vitest';
import { bookingSubline, bookingSums, bookingTitle, filterBookings, groupByDay, lookupOf } from './bookings';
import { householdFixture, tx } from './test-support';

describe('the bookings list', () => {
  const doc = householdFixture();
  const lookup = lookupOf(doc.accounts, doc.categories);
  const shown = (type: Parameters<typeof filterBookings>[2], search: string) =>
    filterBookings(doc.transactions, '2024-05', type, search, lookup).map((t) => t.amount);

  it.each<[string, Parameters<typeof filterBookings>[2], string, number[]]>([
    ['every booking of the month', 'all', '', [20, 200, 1000, 5000, 40, 999, 80, 70, 500, 100, 50, 300, 30, 1200]],
    ['one type', 'income', '', [5000, 40, 80]],
    ['an amount with two decimals', 'all', '1200.00', [1200]],
    ['an account name, in any case', 'all', 'kreditKARTE', [300]],
    ['a category name', 'expense', 'lebensmittel', [300]],
    ['a note', 'all', '"bio"', [300]],
    ['surrounding blanks ignored', 'all', '  miete ', [1200]],
    ['nothing', 'transfer', 'miete', []],
  ])('finds %s', (_, type, search, amounts) => {
    expect(shown(type, search)).toEqual(amounts);
  });

  it('sums the shown incomes and expenses', () => {
    const s = bookingSums(filterBookings(doc.transactions, '2024-05', 'all', '', lookup));
    expect(s).toEqual({ income: 5120, expense: 1570 });
  });

  it('starts each day with its heading', () => {
    const rows = groupByDay(filterBookings(doc.transactions, '2024-05', 'income', '', lookup));
    expect(rows.map((r) => (r.kind === 'day' ? r.date : r.tx.amount))).toEqual(['2024-05-25', 5000, '2024-05-22', 40, '2024-05-20', 80]);
  });

  it.each([
    [tx({ type: 'expense', amount: 1, date: '2024-05-01', accountId: 'chk', categoryId: 'gone' }), 'Ohne Kategorie', 'Ohne Kategorie · Privatkonto'],
    [tx({ type: 'transfer', amount: 1, date: '2024-05-01', accountId: 'chk', toAccountId: 'gone', note: 'n' }), 'Umbuchung', 'Privatkonto → ? · n'],
    [tx({ type: 'income', amount: 1, date: '2024-05-01', accountId: 'chk', categoryId: 'lohn', payee: 'Bonus' }), 'Bonus', 'Lohn · Privatkonto'],
  ])('titles and describes a row', (t, title, sub) => {
    expect(bookingTitle(t, lookup)).toBe(title);
    expect(bookingSubline(t, lookup)).toBe(sub);
  });
});
