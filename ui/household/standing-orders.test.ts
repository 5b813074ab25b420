import { describe, expect, it } from 'vitest';
import type { Frequency } from '../core/types';
import { bookDueStandingOrders, MAX_EXECUTIONS_PER_RUN, nextExecutionDate } from './standing-orders';
import { describeInZones, order } from './test-support';

const NOW = '2024-06-01T08:00:00.000Z';

describeInZones('standing-order date rule', () => {
  it.each<[string, Frequency, number | undefined, string]>([
    ['2024-01-31', 'monthly', 31, '2024-02-29'],
    ['2024-02-29', 'monthly', 31, '2024-03-31'],
    ['2024-03-31', 'monthly', 31, '2024-04-30'],
    ['2023-01-31', 'monthly', 31, '2023-02-28'],
    ['2024-01-31', 'monthly', undefined, '2024-02-29'],
    ['2024-02-29', 'monthly', undefined, '2024-03-29'],
    ['2024-11-30', 'quarterly', 30, '2025-02-28'],
    ['2025-02-28', 'quarterly', 30, '2025-05-30'],
    ['2024-08-31', 'halfyearly', 31, '2025-02-28'],
    ['2024-02-29', 'yearly', 29, '2025-02-28'],
    ['2027-02-28', 'yearly', 29, '2028-02-29'],
    ['2024-12-30', 'weekly', 15, '2025-01-06'],
    ['2024-02-26', 'weekly', undefined, '2024-03-04'],
  ])('after %s (%s, anchor %s) comes %s', (date, frequency, anchor, expected) => {
    expect(nextExecutionDate(date, frequency, anchor)).toBe(expected);
  });

  it('books 31 Jan, 29 Feb, 31 Mar, 30 Apr and 31 May by 1 June and then waits for 30 June', () => {
    const o = order({ startDate: '2024-01-31', nextDate: '2024-01-31' });
    const run = bookDueStandingOrders([o], '2024-06-01', NOW);
    expect(run.bookings.map((b) => b.date)).toEqual(['2024-01-31', '2024-02-29', '2024-03-31', '2024-04-30', '2024-05-31']);
    expect(run.recurring[0]).toMatchObject({ nextDate: '2024-06-30', active: true });
  });

  it('keeps a yearly order of 29 February on the last day of February until the next leap year', () => {
    const o = order({ frequency: 'yearly', startDate: '2024-02-29', nextDate: '2024-02-29' });
    const run = bookDueStandingOrders([o], '2028-03-01', NOW);
    expect(run.bookings.map((b) => b.date)).toEqual(['2024-02-29', '2025-02-28', '2026-02-28', '2027-02-28', '2028-02-29']);
    expect(run.recurring[0].nextDate).toBe('2029-02-28');
  });

  it('keeps a weekly order on its weekday across month and year ends', () => {
    const o = order({ frequency: 'weekly', startDate: '2024-12-02', nextDate: '2024-12-02' });
    const dates = bookDueStandingOrders([o], '2025-03-31', NOW).bookings.map((b) => b.date);
    expect(dates).toHaveLength(18);
    // Read as UTC calendar days, so the check itself does not depend on the zone.
    for (const d of dates) expect(new Date(`${d}T00:00:00Z`).getUTCDay()).toBe(1);
  });

  it('books an execution on the end date and then pauses the order', () => {
    const o = order({ startDate: '2024-01-15', nextDate: '2024-01-15', endDate: '2024-03-15' });
    const run = bookDueStandingOrders([o], '2024-06-01', NOW);
    expect(run.bookings.map((b) => b.date)).toEqual(['2024-01-15', '2024-02-15', '2024-03-15']);
    expect(run.recurring[0]).toMatchObject({ nextDate: '2024-04-15', active: false });
  });

  it('books at most the cap per run and continues where it stopped', () => {
    const o = order({ startDate: '1964-01-10', nextDate: '1964-01-10' });
    const first = bookDueStandingOrders([o], '2024-06-01', NOW);
    expect(first.bookings).toHaveLength(MAX_EXECUTIONS_PER_RUN);
    expect(first.bookings.at(-1)?.date).toBe('2013-12-10');
    expect(first.recurring[0]).toMatchObject({ nextDate: '2014-01-10', active: true });
    const second = bookDueStandingOrders(first.recurring, '2024-06-01', NOW);
    expect(second.bookings[0].date).toBe('2014-01-10');
    expect(second.bookings.at(-1)?.date).toBe('2024-05-10');
    expect(second.recurring[0].nextDate).toBe('2024-06-10');
  });
});

describe('bookDueStandingOrders', () => {
  it('books nothing the second time it runs on the same day', () => {
    const first = bookDueStandingOrders([order({ startDate: '2024-05-01', nextDate: '2024-05-01' })], '2024-06-01', NOW);
    expect(first.bookings).toHaveLength(2);
    const second = bookDueStandingOrders(first.recurring, '2024-06-01', NOW);
    expect(second.bookings).toEqual([]);
    expect(second.recurring[0]).toBe(first.recurring[0]);
  });

  it.each([
    ['a paused order', { active: false, nextDate: '2024-01-31' }],
    ['a missing next date', { nextDate: undefined as unknown as string }],
    ['a next date that is no date', { nextDate: '2024-02-30' }],
    ['a next date after the end date', { nextDate: '2024-05-31', endDate: '2024-04-30' }],
    ['a next date in the future', { nextDate: '2024-06-02' }],
  ])('leaves %s unchanged and books nothing', (_, fields) => {
    const o = order(fields);
    const run = bookDueStandingOrders([o], '2024-06-01', NOW);
    expect(run.bookings).toEqual([]);
    expect(run.recurring[0]).toBe(o);
  });

  it('books a reactivated order from its old next date', () => {
    const paused = order({ startDate: '2024-01-31', nextDate: '2024-03-31', active: false });
    expect(bookDueStandingOrders([paused], '2024-06-01', NOW).bookings).toEqual([]);
    const run = bookDueStandingOrders([{ ...paused, active: true }], '2024-06-01', NOW);
    expect(run.bookings.map((b) => b.date)).toEqual(['2024-03-31', '2024-04-30', '2024-05-31']);
  });

  it('copies each type its own fields into the booking', () => {
    const income = order({ type: 'income', categoryId: 'lohn', toAccountId: 'sav', name: 'Lohn', nextDate: '2024-06-01' });
    const transfer = order({ type: 'transfer', categoryId: 'lohn', toAccountId: 'sav', nextDate: '2024-06-01' });
    const [a, b] = bookDueStandingOrders([income, transfer], '2024-06-01', NOW).bookings;
    expect(a).toEqual({
      id: a.id,
      type: 'income',
      amount: 100,
      accountId: 'chk',
      categoryId: 'lohn',
      date: '2024-06-01',
      payee: 'Lohn',
      recurringId: income.id,
      createdAt: NOW,
    });
    expect(b).toMatchObject({ type: 'transfer', toAccountId: 'sav', recurringId: transfer.id });
    expect(b).not.toHaveProperty('categoryId');
    expect(a.id).not.toBe(b.id);
  });

  it('anchors on the start date even when the next date was moved by hand', () => {
    const o = order({ startDate: '2024-01-31', nextDate: '2024-04-15' });
    const run = bookDueStandingOrders([o], '2024-06-01', NOW);
    expect(run.bookings.map((b) => b.date)).toEqual(['2024-04-15', '2024-05-31']);
  });
});
