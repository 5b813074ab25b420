// The booking engine of standing orders: turns every execution that has fallen due into a booking.
import { addDays, addMonths, daysInMonth, parseDateText, toDateText } from '../core/dates';
import { newId, nowInstant } from '../core/ids';
import type { DateText, Frequency, InstantText, RecurringEntry, Transaction } from '../core/types';

/** Executions booked per standing order and run; a standing order further behind continues next run. */
export const MAX_EXECUTIONS_PER_RUN = 600;

const MONTH_STEPS: Record<Exclude<Frequency, 'weekly'>, number> = {
  monthly: 1,
  quarterly: 3,
  halfyearly: 6,
  yearly: 12,
};

/** The execution after `date`; month-based frequencies return to the anchor day after a short month. */
export function nextExecutionDate(date: DateText, frequency: Frequency, anchorDay?: number): DateText {
  if (frequency === 'weekly') return addDays(date, 7);
  const moved = addMonths(date, MONTH_STEPS[frequency] ?? 1);
  const d = parseDateText(moved);
  if (!d || anchorDay === undefined) return moved;
  return toDateText({ ...d, day: Math.min(anchorDay, daysInMonth(d.year, d.month)) });
}

export function bookingFromStandingOrder(
  order: RecurringEntry,
  date: DateText,
  createdAt: InstantText = nowInstant(),
): Transaction {
  const isTransfer = order.type === 'transfer';
  const isIncomeOrExpense = order.type === 'income' || order.type === 'expense';
  return {
    id: newId(),
    type: order.type,
    amount: order.amount,
    accountId: order.accountId,
    ...(isTransfer && order.toAccountId ? { toAccountId: order.toAccountId } : {}),
    ...(isIncomeOrExpense && order.categoryId ? { categoryId: order.categoryId } : {}),
    date,
    payee: order.name,
    recurringId: order.id,
    createdAt,
  };
}

export interface StandingOrderRun {
  /** New bookings, in the order they were generated. */
  readonly bookings: Transaction[];
  /** The standing orders; unchanged ones keep their identity. */
  readonly recurring: RecurringEntry[];
}

/** Books every due execution up to and including `today`. Pure: the store applies the result. */
export function bookDueStandingOrders(
  recurring: readonly RecurringEntry[],
  today: DateText,
  now: InstantText = nowInstant(),
): StandingOrderRun {
  const bookings: Transaction[] = [];
  const updated = recurring.map((order) => {
    if (order.active === false) return order;
    const anchorDay = parseDateText(order.startDate)?.day;
    // An invalid next date can never be compared sensibly; leave such an order alone.
    if (!parseDateText(order.nextDate)) return order;
    const withinEnd = (d: DateText) => !order.endDate || d <= order.endDate;
    let next = order.nextDate;
    let count = 0;
    while (next <= today && withinEnd(next) && count < MAX_EXECUTIONS_PER_RUN) {
      bookings.push(bookingFromStandingOrder(order, next, now));
      next = nextExecutionDate(next, order.frequency, anchorDay);
      count++;
    }
    if (next === order.nextDate) return order;
    return { ...order, nextDate: next, active: withinEnd(next) };
  });
  return { bookings, recurring: updated };
}
