// Mean absolute deviation of the last n values from their own mean, for the CCI. Short windows
// are summed directly; long ones keep the window in two Fenwick trees over the value ranks
// (counts and sums), so each bar costs a few logarithmic steps instead of a pass over the window.
import { blank, type Values } from './series';

const DIRECT_UP_TO = 40;

/** Mean absolute deviation of each full window (x has no gaps), with the window means. */
export function meanDeviation(x: Values, mean: Values, n: number): Values {
  return n <= DIRECT_UP_TO ? direct(x, mean, n) : ranked(x, mean, n);
}

function direct(x: Values, mean: Values, n: number): Values {
  const out = blank(x.length);
  for (let i = n - 1; i < x.length; i++) {
    const m = mean[i];
    if (m !== m) continue;
    let s = 0;
    for (let j = i - n + 1; j <= i; j++) s += Math.abs(x[j] - m);
    out[i] = s / n;
  }
  return out;
}

function ranked(x: Values, mean: Values, n: number): Values {
  const len = x.length;
  const out = blank(len);
  const sorted = Float64Array.from(x).sort();
  const size = len;
  const counts = new Float64Array(size + 1);
  const sums = new Float64Array(size + 1);
  const rank = new Int32Array(len);
  // Number of sorted values at or below v (the 1-based position of the last one).
  const upper = (v: number) => {
    let lo = 0;
    let hi = size;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (sorted[mid] <= v) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  };
  const add = (r: number, c: number, v: number) => {
    for (let k = r; k <= size; k += k & -k) {
      counts[k] += c;
      sums[k] += v;
    }
  };
  let total = 0;
  for (let i = 0; i < len; i++) {
    const v = x[i];
    rank[i] = upper(v);
    add(rank[i], 1, v);
    total += v;
    if (i >= n) {
      add(rank[i - n], -1, -x[i - n]);
      total -= x[i - n];
    }
    if (i < n - 1) continue;
    const m = mean[i];
    if (m !== m) continue;
    let below = 0;
    let belowSum = 0;
    for (let k = upper(m); k > 0; k -= k & -k) {
      below += counts[k];
      belowSum += sums[k];
    }
    const dev = m * below - belowSum + (total - belowSum) - m * (n - below);
    out[i] = dev > 0 ? dev / n : 0;
  }
  return out;
}
