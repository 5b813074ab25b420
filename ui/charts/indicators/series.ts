// The basic series of technical analysis on typed arrays, NaN marking a position without a value.
// Every rolling window runs in one pass (running sums, monotonic deques), so a 200-bar window costs
// as much as a 2-bar one. A window yields a value only when all its positions have one, so a gap
// in the input never spreads beyond the windows that contain it. Each function writes into the
// array it is given (every position) or into a new one.

import { fillGaps as clear, gaps as blank, zeros } from '../chart/series-pool';

/** A series with one value per bar; NaN where there is none. */
export type Values = Float64Array;

export { blank, clear };

/** The given array, or a new one of length n, emptied. */
export function emptied(into: Values | undefined, n: number): Values {
  return into ? clear(into) : blank(n);
}

// Working arrays for intermediate series, kept from one computation to the next: on a long
// history, the first touch of fresh memory costs many times the arithmetic done on it.
const work: Float64Array[] = [];
let workInUse = 0;

/**
 * Runs fn with `count` working arrays of length n that live only during the call (their contents
 * are whatever was left in them). A result handed out of fn must never be one of them.
 */
export function withWork<T>(n: number, count: number, fn: (w: Values[]) => T): T {
  const start = workInUse;
  const arrays: Values[] = [];
  for (let k = start; k < start + count; k++) {
    if (!work[k] || work[k].length < n) work[k] = new Float64Array(n);
    arrays.push(work[k].length === n ? work[k] : work[k].subarray(0, n));
  }
  workInUse = start + count;
  try {
    return fn(arrays);
  } finally {
    workInUse = start;
  }
}

/** Whether two computed numbers differ only by rounding noise at their scale. */
export function sameAtScale(a: number, b: number): boolean {
  return Math.abs(a - b) <= 1e-9 * Math.max(Math.abs(a), Math.abs(b));
}

/** Sum of the last n values, from the first window without gaps. */
export function rollingSum(x: Values, n: number, into?: Values): Values {
  const len = x.length;
  const out = emptied(into, len);
  let sum = 0;
  let lastGap = -1;
  // The running sums are rebuilt once per window length (a float remainder per bar would cost more).
  let rebuildAt = n - 1;
  for (let i = 0; i < len; i++) {
    const v = x[i];
    if (v === v) sum += v;
    else lastGap = i;
    if (i >= n) {
      const old = x[i - n];
      if (old === old) sum -= old;
    }
    if (i - lastGap >= n) {
      // The running sum is rebuilt once per window length, so rounding never piles up.
      if (i >= rebuildAt) {
        rebuildAt = i + n;
        sum = 0;
        for (let j = i - n + 1; j <= i; j++) sum += x[j];
      }
      out[i] = sum;
    }
  }
  return out;
}

/** Mean of the last n values, from the first window without gaps. */
export function sma(x: Values, n: number, into?: Values): Values {
  const out = rollingSum(x, n, into);
  for (let i = 0; i < out.length; i++) out[i] /= n;
  return out;
}

/**
 * Exponential average: seeded with the mean of the first n values from the first value on, then
 * value × α + previous × (1 − α) with α = 2 / (n + 1). A later gap gives no value and leaves the
 * average as it was.
 */
export function ema(x: Values, n: number, into?: Values): Values {
  const len = x.length;
  const out = emptied(into, len);
  const alpha = 2 / (n + 1);
  let seedSum = 0;
  let seedCount = 0;
  let prev = NaN;
  for (let i = 0; i < len; i++) {
    const v = x[i];
    if (prev === prev) {
      if (v === v) out[i] = prev = v * alpha + prev * (1 - alpha);
      continue;
    }
    if (v !== v) {
      seedSum = 0;
      seedCount = 0;
      continue;
    }
    seedSum += v;
    if (++seedCount === n) out[i] = prev = seedSum / n;
  }
  return out;
}

/** Weighted mean of the last n values: weight n for the newest down to 1 for the oldest. */
export function wma(x: Values, n: number, into?: Values): Values {
  const len = x.length;
  const out = emptied(into, len);
  const denom = (n * (n + 1)) / 2;
  let sum = 0;
  let weighted = 0;
  let lastGap = -1;
  // The running sums are rebuilt once per window length (a float remainder per bar would cost more).
  let rebuildAt = n - 1;
  for (let i = 0; i < len; i++) {
    const v = x[i];
    const vv = v === v ? v : 0;
    if (v !== v) lastGap = i;
    // Every value in the window loses one weight step; the newest enters with weight n.
    weighted += n * vv - sum;
    sum += vv;
    if (i >= n) {
      const old = x[i - n];
      if (old === old) sum -= old;
    }
    if (i - lastGap >= n) {
      if (i >= rebuildAt) {
        rebuildAt = i + n;
        sum = 0;
        weighted = 0;
        for (let j = i - n + 1, w = 1; j <= i; j++, w++) {
          sum += x[j];
          weighted += w * x[j];
        }
      }
      out[i] = weighted / denom;
    }
  }
  return out;
}

/** Population standard deviation of the last n values. */
export function stdev(x: Values, n: number, into?: Values): Values {
  const len = x.length;
  const out = emptied(into, len);
  // Sums of the values less a nearby anchor, rebuilt once per window length: without the
  // anchor, prices near 100 with small moves would lose their variance to cancellation.
  let anchor = 0;
  let s1 = 0;
  let s2 = 0;
  let lastGap = -1;
  // The running sums are rebuilt once per window length (a float remainder per bar would cost more).
  let rebuildAt = n - 1;
  for (let i = 0; i < len; i++) {
    const v = x[i];
    if (v === v) {
      const d = v - anchor;
      s1 += d;
      s2 += d * d;
    } else lastGap = i;
    if (i >= n) {
      const old = x[i - n];
      if (old === old) {
        const d = old - anchor;
        s1 -= d;
        s2 -= d * d;
      }
    }
    if (i - lastGap >= n) {
      if (i >= rebuildAt) {
        rebuildAt = i + n;
        anchor = v;
        s1 = 0;
        s2 = 0;
        for (let j = i - n + 1; j <= i; j++) {
          const d = x[j] - anchor;
          s1 += d;
          s2 += d * d;
        }
      }
      const variance = (s2 - (s1 * s1) / n) / n;
      out[i] = variance > 0 ? Math.sqrt(variance) : 0;
    }
  }
  return out;
}

// The deque of the index scans and the block extremes of the value scans, kept between calls: a
// long history would otherwise allocate new ones for every scan.
let deque = new Int32Array(0);
let blockTail = new Float64Array(0);

/**
 * The index of the extreme of the last n values (on ties the later one), NaN while a window has
 * gaps.
 */
function scanExtremeIndex(x: Values, n: number, highest: boolean, out: Values): Values {
  const len = x.length;
  if (deque.length < len) deque = new Int32Array(len);
  // A monotonic deque of indices: values fall (highest) or rise (lowest) from front to back.
  const dq = deque;
  let head = 0;
  let tail = 0;
  let lastGap = -1;
  for (let i = 0; i < len; i++) {
    const v = x[i];
    if (v === v) {
      if (highest) while (tail > head && x[dq[tail - 1]] <= v) tail--;
      else while (tail > head && x[dq[tail - 1]] >= v) tail--;
      dq[tail++] = i;
    } else lastGap = i;
    while (tail > head && dq[head] <= i - n) head++;
    out[i] = i - lastGap < n ? NaN : dq[head];
  }
  return out;
}

/**
 * The extreme of the last n values, NaN while a window has gaps. The history is cut into blocks of
 * n bars; a window then spans the tail of one block and the head of the next, and its extreme is
 * the larger of the two blocks' partial extremes (van Herk and Gil-Werman). Three comparisons per
 * bar whatever the prices do, where a deque's pops depend on the data and defeat branch
 * prediction. Math.max and Math.min carry a NaN through, which gives the gaps.
 */
function scanExtremeValue(x: Values, n: number, highest: boolean, out: Values): Values {
  const len = x.length;
  if (blockTail.length < len) blockTail = new Float64Array(len);
  const tail = blockTail;
  // The extreme from each bar to the end of its block.
  for (let end = len, start = Math.floor((len - 1) / n) * n; end > 0; end = start, start -= n) {
    let run = x[end - 1];
    tail[end - 1] = run;
    for (let i = end - 2; i >= start; i--) {
      const v = x[i];
      run = highest ? Math.max(run, v) : Math.min(run, v);
      tail[i] = run;
    }
  }
  // The extreme from the start of each bar's block to the bar, joined with the tail before it.
  let head = NaN;
  for (let i = 0, k = 0; i < len; i++) {
    const v = x[i];
    head = k === 0 ? v : highest ? Math.max(head, v) : Math.min(head, v);
    if (++k === n) k = 0;
    if (i < n - 1) out[i] = NaN;
    else {
      const t = tail[i - n + 1];
      out[i] = highest ? Math.max(t, head) : Math.min(t, head);
    }
  }
  return out;
}

export function highestIndex(x: Values, n: number, into?: Values): Values {
  return scanExtremeIndex(x, n, true, into ?? zeros(x.length));
}

export function lowestIndex(x: Values, n: number, into?: Values): Values {
  return scanExtremeIndex(x, n, false, into ?? zeros(x.length));
}

export function highest(x: Values, n: number, into?: Values): Values {
  return scanExtremeValue(x, n, true, into ?? zeros(x.length));
}

export function lowest(x: Values, n: number, into?: Values): Values {
  return scanExtremeValue(x, n, false, into ?? zeros(x.length));
}

/** h − l for the first bar, then the largest of h − l, |h − previous close|, |l − previous close|. */
export function trueRange(h: Values, l: Values, c: Values, into?: Values): Values {
  const len = h.length;
  const out = into ?? zeros(len);
  for (let i = 0; i < len; i++) {
    const range = h[i] - l[i];
    if (i === 0) {
      out[i] = range;
      continue;
    }
    const pc = c[i - 1];
    out[i] = Math.max(range, Math.abs(h[i] - pc), Math.abs(l[i] - pc));
  }
  return out;
}

/** Wilder's average true range: the mean of bars 1 to n at bar n, then smoothed over n. */
export function atr(h: Values, l: Values, c: Values, n: number, into?: Values): Values {
  const len = h.length;
  const out = emptied(into, len);
  if (len <= n) return out;
  return withWork(len, 1, ([tr]) => {
    trueRange(h, l, c, tr);
    let sum = 0;
    for (let i = 1; i <= n; i++) sum += tr[i];
    let prev = sum / n;
    out[n] = prev;
    for (let i = n + 1; i < len; i++) out[i] = prev = (prev * (n - 1) + tr[i]) / n;
    return out;
  });
}

/** Wilder's relative strength index. */
export function rsi(x: Values, n: number, into?: Values): Values {
  const len = x.length;
  const out = emptied(into, len);
  if (len <= n) return out;
  let gain = 0;
  let loss = 0;
  for (let i = 1; i <= n; i++) {
    const d = x[i] - x[i - 1];
    if (d > 0) gain += d;
    else loss -= d;
  }
  gain /= n;
  loss /= n;
  out[n] = loss === 0 ? 100 : 100 - 100 / (1 + gain / loss);
  for (let i = n + 1; i < len; i++) {
    const d = x[i] - x[i - 1];
    gain = (gain * (n - 1) + (d > 0 ? d : 0)) / n;
    loss = (loss * (n - 1) + (d < 0 ? -d : 0)) / n;
    out[i] = loss === 0 ? 100 : 100 - 100 / (1 + gain / loss);
  }
  return out;
}
