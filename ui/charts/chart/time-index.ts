// Conversion between times and fractional bar positions, also beyond both ends of the data, so
// that drawings anchored by time stay put when the view or the data changes.

export const DAY_MS = 86_400_000;

/** Average spacing of the last bars (up to 20 intervals); a day when there are fewer than 2. */
export function barSpacing(times: ArrayLike<number>): number {
  const n = times.length;
  if (n < 2) return DAY_MS;
  const k = Math.min(20, n - 1);
  const s = (times[n - 1] - times[n - 1 - k]) / k;
  // Bars stamped with the same time must not make every later position infinite.
  return s > 0 ? s : 1;
}

export function timeToIndex(times: ArrayLike<number>, spacing: number, t: number): number {
  const n = times.length;
  if (n === 0) return 0;
  const last = n - 1;
  if (t >= times[last]) return last + (t - times[last]) / spacing;
  if (t <= times[0]) return (t - times[0]) / spacing;
  let lo = 0;
  let hi = last;
  // Invariant: times[lo] <= t < times[hi].
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (times[mid] <= t) lo = mid;
    else hi = mid;
  }
  const gap = Math.max(1, times[lo + 1] - times[lo]);
  return lo + (t - times[lo]) / gap;
}

export function indexToTime(times: ArrayLike<number>, spacing: number, index: number): number {
  const n = times.length;
  if (n === 0) return index * spacing;
  const last = n - 1;
  if (index <= 0) return times[0] + index * spacing;
  if (index >= last) return times[last] + (index - last) * spacing;
  return times[Math.round(index)];
}
