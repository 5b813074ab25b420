import { describe, expect, it } from 'vitest';
import { bookDueStandingOrders } from './standing-orders';
import { bookingsOfAccount, defaultBookingDate, nextDateToSave, readAmount, readOpeningBalance, toCents } from './forms';
import { householdFixture, order } from './test-support';

describe('entry form rules', () => {
  it('keeps the stored next execution when the field is left empty, so nothing is booked twice', () => {
    const o = order({ startDate: '2024-01-31', nextDate: '2024-01-31' });
    const first = bookDueStandingOrders([o], '2024-06-01').recurring[0];
    const edited = { ...first, name: 'Miete neu', nextDate: nextDateToSave('', first.nextDate, first.startDate) };
    expect(edited.nextDate).toBe('2024-06-30');
    expect(bookDueStandingOrders([edited], '2024-06-01').bookings).toEqual([]);
    expect(nextDateToSave('2024-05-01', first.nextDate, first.startDate)).toBe('2024-05-01');
    expect(nextDateToSave('', undefined, '2024-01-31')).toBe('2024-01-31');
  });

  it.each([
    ['12,50', 12.5],
    ['1’234.50', 1234.5],
    ["1'234,50", 1234.5],
    ['12,50 CHF', 12.5],
    ['1,234.50', NaN],
    ['12.50.3', NaN],
    ['12,5,0', NaN],
    ['', NaN],
    ['abc', NaN],
  ])('reads the amount %j as %d', (text, expected) => {
    expect(readAmount(text)).toBe(expected);
  });

  it('takes an empty opening balance as 0 but refuses a mistyped one', () => {
    expect(readOpeningBalance('  ')).toBe(0);
    expect(readOpeningBalance('-250,40')).toBe(-250.4);
    expect(readOpeningBalance('1,234.50')).toBeNaN();
  });

  it.each([
    [12.345, 12.35],
    // 1.005 is stored in binary just below 1.005, so in double precision it rounds down.
    [1.005, 1],
    [0.125, 0.13],
    [19.999, 20],
    [7, 7],
  ])('rounds %d to the cent as %d', (value, cents) => {
    expect(toCents(value)).toBe(cents);
  });

  it.each([
    ['2024-05', '2024-05-17', '2024-05-17'],
    ['2024-03', '2024-05-17', '2024-03-01'],
    ['2024-07', '2024-05-17', '2024-07-01'],
  ])('dates a new booking in %s on %s as %s', (month, today, expected) => {
    expect(defaultBookingDate(month, today)).toBe(expected);
  });

  it('counts the bookings an account takes with it, incoming transfers included', () => {
    const { transactions } = householdFixture();
    expect(bookingsOfAccount(transactions, 'sav')).toBe(3);
    expect(bookingsOfAccount(transactions, 'pen')).toBe(1);
    expect(bookingsOfAccount(transactions, 'nobody')).toBe(0);
  });
});
