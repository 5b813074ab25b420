// The built-in functions of the script language, with their argument rules: series arguments
// take a number as a constant series and refuse texts; lengths are whole numbers from 1 to 5000.
import { ScriptError } from './script-error';
import { choose, isSeries, map1, map2, operand, seriesOf, type Series, type Value } from './values';
import { cumulative, ema, rma, rsi, shift, trueRange, windowExtreme, windowMean, windowStdev, windowSum, windowWeighted } from './windows';

export const MAX_LENGTH = 5000;
export const LENGTH_RANGE = `Länge muss zwischen 1 und ${MAX_LENGTH} liegen`;

/** What a library function sees of the bars besides its arguments. */
export interface CallContext {
  readonly bars: number;
  readonly line: number;
  readonly high: () => Series;
  readonly low: () => Series;
  readonly close: () => Series;
  readonly volume: () => Series;
}

type LibraryFunction = (args: readonly Value[], cx: CallContext) => Value;

/** A length argument: missing takes the default, a series its last value; rounded after the range check. */
export function lengthOf(v: Value | undefined, fallback: number | undefined, line: number): number {
  if (v === undefined) {
    if (fallback === undefined) throw new ScriptError(line, 'Länge fehlt');
    return fallback;
  }
  if (typeof v === 'string') throw new ScriptError(line, 'Zahl erwartet');
  const n = isSeries(v) ? (v.length > 0 ? v[v.length - 1] : NaN) : v;
  if (!Number.isFinite(n) || n < 1 || n > MAX_LENGTH) throw new ScriptError(line, LENGTH_RANGE);
  return Math.round(n);
}

const series = (args: readonly Value[], k: number, cx: CallContext) => seriesOf(args[k], cx.bars, cx.line);

/** f(x, n) over a series argument and a length without default unless given. */
const windowed =
  (f: (x: Series, n: number) => Series, fallback?: number): LibraryFunction =>
  (args, cx) =>
    f(series(args, 0, cx), lengthOf(args[1], fallback, cx.line));

/** One argument, element by element; a number stays a number. */
const elementwise =
  (f: (x: number) => number): LibraryFunction =>
  (args, cx) => {
    if (args[0] === undefined) throw new ScriptError(cx.line, 'Datenreihe erwartet');
    return map1(operand(args[0], cx.line), f);
  };

/** Two arguments, element by element; two numbers give a number. */
const pairwise =
  (f: (x: number, y: number) => number): LibraryFunction =>
  (args, cx) => {
    if (args[0] === undefined || args[1] === undefined) throw new ScriptError(cx.line, 'Datenreihe erwartet');
    return map2(operand(args[0], cx.line), operand(args[1], cx.line), cx.bars, f);
  };

function crossing(a: Series, b: Series, up: boolean, down: boolean): Series {
  const out = new Float64Array(a.length);
  for (let i = 1; i < a.length; i++) {
    const over = up && a[i] > b[i] && a[i - 1] <= b[i - 1];
    const under = down && a[i] < b[i] && a[i - 1] >= b[i - 1];
    out[i] = over || under ? 1 : 0;
  }
  return out;
}

const crossFunction =
  (up: boolean, down: boolean): LibraryFunction =>
  (args, cx) =>
    crossing(series(args, 0, cx), series(args, 1, cx), up, down);

function change(x: Series, n: number): Series {
  const before = shift(x, n);
  const out = new Float64Array(x.length);
  for (let i = 0; i < x.length; i++) out[i] = x[i] - before[i];
  return out;
}

/** Percent change over n bars; no value over a base of 0. */
function roc(x: Series, n: number): Series {
  const before = shift(x, n);
  const out = new Float64Array(x.length);
  for (let i = 0; i < x.length; i++) out[i] = before[i] === 0 ? NaN : ((x[i] - before[i]) / before[i]) * 100;
  return out;
}

function macd(x: Series, fast: number, slow: number): Series {
  const f = ema(x, fast);
  const s = ema(x, slow);
  for (let i = 0; i < f.length; i++) f[i] -= s[i];
  return f;
}

function bollinger(args: readonly Value[], cx: CallContext, side: 1 | -1): Series {
  const x = series(args, 0, cx);
  const n = lengthOf(args[1], 20, cx.line);
  const k = typeof args[2] === 'number' ? args[2] : 2;
  const mid = windowMean(x, n);
  const dev = windowStdev(x, n);
  for (let i = 0; i < mid.length; i++) mid[i] += side * k * dev[i];
  return mid;
}

function vwap(n: number, cx: CallContext): Series {
  const h = cx.high();
  const l = cx.low();
  const c = cx.close();
  const v = cx.volume();
  const flow = new Float64Array(cx.bars);
  for (let i = 0; i < cx.bars; i++) flow[i] = ((h[i] + l[i] + c[i]) / 3) * v[i];
  const flowSum = windowSum(flow, n);
  const volumeSum = windowSum(v, n);
  for (let i = 0; i < cx.bars; i++) flowSum[i] = volumeSum[i] === 0 ? NaN : flowSum[i] / volumeSum[i];
  return flowSum;
}

const roundHalfAway = (x: number) => Math.sign(x) * Math.round(Math.abs(x));

export const library: ReadonlyMap<string, LibraryFunction> = new Map<string, LibraryFunction>([
  ['sma', windowed(windowMean)],
  ['ema', windowed(ema)],
  ['rma', windowed(rma)],
  ['wma', windowed(windowWeighted)],
  ['stdev', windowed(windowStdev)],
  ['highest', windowed((x, n) => windowExtreme(x, n, 1))],
  ['lowest', windowed((x, n) => windowExtreme(x, n, -1))],
  ['sum', windowed(windowSum)],
  ['cum', (args, cx) => cumulative(series(args, 0, cx))],
  ['prev', windowed(shift, 1)],
  ['change', windowed(change, 1)],
  ['roc', windowed(roc)],
  ['rsi', windowed(rsi, 14)],
  ['tr', (_args, cx) => trueRange(cx.high(), cx.low(), cx.close())],
  ['atr', (args, cx) => rma(trueRange(cx.high(), cx.low(), cx.close()), lengthOf(args[0], 14, cx.line))],
  ['vwap', (args, cx) => vwap(lengthOf(args[0], 20, cx.line), cx)],
  ['bb_upper', (args, cx) => bollinger(args, cx, 1)],
  ['bb_lower', (args, cx) => bollinger(args, cx, -1)],
  [
    'macd',
    (args, cx) => macd(series(args, 0, cx), lengthOf(args[1], 12, cx.line), lengthOf(args[2], 26, cx.line)),
  ],
  [
    'macd_signal',
    (args, cx) => {
      const line = macd(series(args, 0, cx), lengthOf(args[1], 12, cx.line), lengthOf(args[2], 26, cx.line));
      return ema(line, lengthOf(args[3], 9, cx.line));
    },
  ],
  ['crossover', crossFunction(true, false)],
  ['crossunder', crossFunction(false, true)],
  ['cross', crossFunction(true, true)],
  ['abs', elementwise(Math.abs)],
  ['sqrt', elementwise(Math.sqrt)],
  ['log', elementwise(Math.log)],
  ['exp', elementwise(Math.exp)],
  ['round', elementwise(roundHalfAway)],
  ['sign', elementwise(Math.sign)],
  ['min', pairwise(Math.min)],
  ['max', pairwise(Math.max)],
  ['pow', pairwise(Math.pow)],
  [
    'nz',
    (args, cx) => {
      if (args[0] === undefined) throw new ScriptError(cx.line, 'Datenreihe erwartet');
      const fallback = args[1] === undefined ? 0 : operand(args[1], cx.line);
      return map2(operand(args[0], cx.line), fallback, cx.bars, (x, y) => (x === x ? x : y));
    },
  ],
  [
    'iff',
    (args, cx) => {
      if (args.length < 3) throw new ScriptError(cx.line, 'Datenreihe erwartet');
      return choose(operand(args[0], cx.line), operand(args[1], cx.line), operand(args[2], cx.line), cx.bars);
    },
  ],
]);
