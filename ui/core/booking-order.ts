// Booking order: newest date first, and for the same date the newest creation first, both compared
// as texts. Large households keep this order on every change, so the helpers below avoid a full
// sort whenever the list is already in order.
import type { Transaction } from './types';

/** Negative when `a` comes before `b`. */
export function compareBookings(a: Transaction, b: Transaction): number {
  if (a.date !== b.date) return a.date > b.date ? -1 : 1;
  if (a.createdAt !== b.createdAt) return a.createdAt > b.createdAt ? -1 : 1;
  return 0;
}

export function isInBookingOrder(list: readonly Transaction[]): boolean {
  for (let i = 1; i < list.length; i++) if (compareBookings(list[i - 1], list[i]) > 0) return false;
  return true;
}

/** The whole list re-sorted, equal bookings keeping their relative order. */
export function sortBookings(list: readonly Transaction[]): Transaction[] {
  return [...list].sort(compareBookings);
}

/**
 * `added` followed by `list`, re-sorted: exactly what a stable sort of the concatenation gives
 * (on ties the added bookings come first), in linear time when `list` is already in order.
 */
export function withBookings(added: readonly Transaction[], list: readonly Transaction[]): Transaction[] {
  if (!isInBookingOrder(list)) return sortBookings([...added, ...list]);
  const fresh = sortBookings(added);
  const out: Transaction[] = new Array(fresh.length + list.length);
  let i = 0;
  let j = 0;
  let k = 0;
  while (i < fresh.length && j < list.length) out[k++] = compareBookings(fresh[i], list[j]) <= 0 ? fresh[i++] : list[j++];
  while (i < fresh.length) out[k++] = fresh[i++];
  while (j < list.length) out[k++] = list[j++];
  return out;
}

/**
 * The list with `booking` standing at position `index` (0 for a new booking put in front, the old
 * position for an edited one) and then re-sorted, as a stable sort would do it.
 */
export function placeBooking(list: readonly Transaction[], booking: Transaction, index: number, replaces: boolean): Transaction[] {
  const rest = replaces ? [...list.slice(0, index), ...list.slice(index + 1)] : [...list];
  if (!isInBookingOrder(rest)) {
    rest.splice(index, 0, booking);
    return rest.sort(compareBookings);
  }
  // Sorted rest: the bookings that sort strictly before `booking` end at `lo`, its equals at `hi`.
  let lo = 0;
  let hi = rest.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (compareBookings(rest[mid], booking) < 0) lo = mid + 1;
    else hi = mid;
  }
  let end = lo;
  hi = rest.length;
  while (end < hi) {
    const mid = (end + hi) >>> 1;
    if (compareBookings(rest[mid], booking) <= 0) end = mid + 1;
    else hi = mid;
  }
  rest.splice(Math.min(Math.max(index, lo), end), 0, booking);
  return rest;
}
