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

/** Lists known to be in booking order; lists are never changed in place, so the knowledge stays true. */
const ordered = new WeakSet<readonly Transaction[]>();

function inOrder(list: Transaction[]): Transaction[] {
  ordered.add(list);
  return list;
}

export function isInBookingOrder(list: readonly Transaction[]): boolean {
  if (ordered.has(list)) return true;
  for (let i = 1; i < list.length; i++) if (compareBookings(list[i - 1], list[i]) > 0) return false;
  ordered.add(list);
  return true;
}

/** Whether the list is in booking order once the element at `skip` is left out. */
function isInBookingOrderWithout(list: readonly Transaction[], skip: number): boolean {
  if (ordered.has(list)) return true;
  let prev: Transaction | undefined;
  for (let i = 0; i < list.length; i++) {
    if (i === skip) continue;
    if (prev && compareBookings(prev, list[i]) > 0) return false;
    prev = list[i];
  }
  return true;
}

/** The whole list re-sorted, equal bookings keeping their relative order. */
export function sortBookings(list: readonly Transaction[]): Transaction[] {
  return inOrder([...list].sort(compareBookings));
}

/**
 * `added` followed by `list`, re-sorted: exactly what a stable sort of the concatenation gives
 * (on ties the added bookings come first), in linear time when `list` is already in order.
 */
export function withBookings(added: readonly Transaction[], list: readonly Transaction[]): Transaction[] {
  if (!isInBookingOrder(list)) return sortBookings([...added, ...list]);
  if (added.length === 0) return inOrder([...list]);
  const fresh = sortBookings(added);
  const out: Transaction[] = new Array(fresh.length + list.length);
  let i = 0;
  let j = 0;
  let k = 0;
  while (i < fresh.length && j < list.length) out[k++] = compareBookings(fresh[i], list[j]) <= 0 ? fresh[i++] : list[j++];
  while (i < fresh.length) out[k++] = fresh[i++];
  while (j < list.length) out[k++] = list[j++];
  return inOrder(out);
}

/**
 * The list with `booking` standing at position `index` (0 for a new booking put in front, the old
 * position for an edited one, which it replaces) and then re-sorted, as a stable sort would do it.
 * Linear in the list's length when the rest of the list is in order.
 */
export function placeBooking(list: readonly Transaction[], booking: Transaction, index: number, replaces: boolean): Transaction[] {
  const size = replaces ? list.length - 1 : list.length;
  const sorted = replaces ? isInBookingOrderWithout(list, index) : isInBookingOrder(list);
  if (!sorted) {
    const all = [...list];
    all.splice(index, replaces ? 1 : 0, booking);
    return sortBookings(all);
  }
  // The rest of the list (without the replaced booking), read in place.
  const at = (k: number) => (replaces && k >= index ? list[k + 1] : list[k]);
  // Bookings that sort strictly before `booking` end at `lo`; its equals end at `end`.
  let lo = 0;
  let hi = size;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (compareBookings(at(mid), booking) < 0) lo = mid + 1;
    else hi = mid;
  }
  let end = lo;
  hi = size;
  while (end < hi) {
    const mid = (end + hi) >>> 1;
    if (compareBookings(at(mid), booking) <= 0) end = mid + 1;
    else hi = mid;
  }
  const pos = Math.min(Math.max(index, lo), end);
  const out: Transaction[] = new Array(size + 1);
  for (let k = 0; k < pos; k++) out[k] = at(k);
  out[pos] = booking;
  for (let k = pos; k < size; k++) out[k + 1] = at(k);
  return inOrder(out);
}
