// The series computations of the script library, each linear in the number of bars: running sums
// and monotonic deques over windows, one pass for the smoothings. A series is a Float64Array with
// one value per bar; NaN marks a missing value.
//
// Window rule: the value at bar i uses bars i − n + 1 … i and is missing for i < n − 1 or when any
// value in the window is missing. The windows below keep a run of consecutive present values and
// start it afresh after a gap, so a missing value never enters a running sum. An infinite value
// counts as missing there too: it would poison the running sum for every later bar.

const present = (v: number) => Number.isFinite(v);

/** Window sum. */
export function windowSum(x: Float64Array, n: number): Float64Array {
  const out = new Float64Array(x.length).fill(NaN);
  let sum = 0;
  let run = 0;
  for (let i = 0; i < x.length; i++) {
    const v = x[i];
    if (!present(v)) {
      sum = 0;
      run = 0;
      continue;
    }
    sum += v;
    run++;
    if (run > n) sum -= x[i - n];
    if (run >= n) out[i] = sum;
  }
  return out;
}

export function windowMean(x: Float64Array, n: number): Float64Array {
  const out = windowSum(x, n);
  for (let i = 0; i < out.length; i++) out[i] /= n;
  return out;
}

/** Population standard deviation (divided by n). Sums are taken about the run's first value. */
export function windowStdev(x: Float64Array, n: number): Float64Array {
  const out = new Float64Array(x.length).fill(NaN);
  let s1 = 0;
  let s2 = 0;
  let run = 0;
  let shift = 0;
  for (let i = 0; i < x.length; i++) {
    const v = x[i];
    if (!present(v)) {
      s1 = s2 = 0;
      run = 0;
      continue;
    }
    if (run === 0) shift = v;
    const d = v - shift;
    s1 += d;
    s2 += d * d;
    run++;
    if (run > n) {
      const old = x[i - n] - shift;
      s1 -= old;
      s2 -= old * old;
    }
    if (run >= n) {
      const mean = s1 / n;
      out[i] = Math.sqrt(Math.max(0, s2 / n - mean * mean));
    }
  }
  return out;
}

/** Weights 1 (oldest) to n (newest), divided by n (n + 1) / 2. */
export function windowWeighted(x: Float64Array, n: number): Float64Array {
  const out = new Float64Array(x.length).fill(NaN);
  const norm = (n * (n + 1)) / 2;
  let sum = 0;
  let weighted = 0;
  let run = 0;
  for (let i = 0; i < x.length; i++) {
    const v = x[i];
    if (!present(v)) {
      sum = weighted = 0;
      run = 0;
      continue;
    }
    run++;
    if (run <= n) {
      weighted += run * v;
      sum += v;
    } else {
      // Every value in the window loses one weight; the oldest drops out with its weight of 1.
      weighted += n * v - sum;
      sum += v - x[i - n];
    }
    if (run >= n) out[i] = weighted / norm;
  }
  return out;
}

/** Window maximum (`sign` 1) or minimum (`sign` −1) through a monotonic deque of bar indices. */
export function windowExtreme(x: Float64Array, n: number, sign: 1 | -1): Float64Array {
  const out = new Float64Array(x.length).fill(NaN);
  const deque = new Int32Array(x.length);
  let head = 0;
  let tail = 0;
  let run = 0;
  for (let i = 0; i < x.length; i++) {
    const v = x[i];
    if (!present(v)) {
      head = tail = 0;
      run = 0;
      continue;
    }
    run++;
    while (tail > head && sign * x[deque[tail - 1]] <= sign * v) tail--;
    deque[tail++] = i;
    if (deque[head] <= i - n) head++;
    if (run >= n) out[i] = x[deque[head]];
  }
  return out;
}

/**
 * Smoothing with factor alpha: missing inputs are skipped (missing output, not counted); the mean
 * of the first n present values is the output at the n-th; after that previous × (1 − α) + x × α.
 */
export function smooth(x: Float64Array, n: number, alpha: number): Float64Array {
  const out = new Float64Array(x.length).fill(NaN);
  let count = 0;
  let acc = 0;
  for (let i = 0; i < x.length; i++) {
    const v = x[i];
    if (Number.isNaN(v)) continue;
    if (count < n) {
      acc += v;
      count++;
      if (count === n) {
        acc /= n;
        out[i] = acc;
      }
    } else {
      acc = acc * (1 - alpha) + v * alpha;
      out[i] = acc;
    }
  }
  return out;
}

export const ema = (x: Float64Array, n: number) => smooth(x, n, 2 / (n + 1));
export const rma = (x: Float64Array, n: number) => smooth(x, n, 1 / n);

/** The value n bars earlier; missing for the first n bars. */
export function shift(x: Float64Array, n: number): Float64Array {
  const out = new Float64Array(x.length).fill(NaN);
  out.set(x.subarray(0, Math.max(0, x.length - n)), Math.min(n, x.length));
  return out;
}

/** Running sum; a missing value repeats the sum so far. */
export function cumulative(x: Float64Array): Float64Array {
  const out = new Float64Array(x.length);
  let sum = 0;
  for (let i = 0; i < x.length; i++) {
    if (!Number.isNaN(x[i])) sum += x[i];
    out[i] = sum;
  }
  return out;
}

export function rsi(x: Float64Array, n: number): Float64Array {
  const gains = new Float64Array(x.length).fill(NaN);
  const losses = new Float64Array(x.length).fill(NaN);
  for (let i = 1; i < x.length; i++) {
    const d = x[i] - x[i - 1];
    gains[i] = Math.max(d, 0);
    losses[i] = Math.max(-d, 0);
  }
  const g = rma(gains, n);
  const l = rma(losses, n);
  const out = new Float64Array(x.length);
  for (let i = 0; i < x.length; i++) out[i] = l[i] === 0 ? 100 : 100 - 100 / (1 + g[i] / l[i]);
  return out;
}

/** True range: high − low at bar 0, then the widest of that and the gaps from the previous close. */
export function trueRange(h: Float64Array, l: Float64Array, c: Float64Array): Float64Array {
  const out = new Float64Array(h.length);
  for (let i = 0; i < h.length; i++) {
    out[i] = i === 0 ? h[i] - l[i] : Math.max(h[i] - l[i], Math.abs(h[i] - c[i - 1]), Math.abs(l[i] - c[i - 1]));
  }
  return out;
}
