// Memory for the computed series a chart draws, taken back when the chart stops drawing them. On a
// long history the first touch of new memory costs more than the arithmetic done on it (the system
// supplies and clears every page), and a chart computes all its indicators again whenever its
// candles change. A series handed back lends its memory to the next computation under a new array
// object, so nothing keyed by the old array (the chart's caches) ever sees the new values.
import type { IndicatorOutput, Series } from './types';

// Buffers are sized in steps of this many values, so a history one bar longer still fits.
const GRAIN = 4096;
// Memory kept for reuse at most; anything beyond it is left to the garbage collector.
const IDLE_LIMIT = 64 * 1024 * 1024;
// Memory nobody took or gave back for this long goes to the garbage collector too: the charts that
// used it are closed or idle.
const IDLE_MS = 30_000;

const idle = new Map<number, ArrayBuffer[]>();
let idleBytes = 0;
let trim: ReturnType<typeof setTimeout> | undefined;
// The series handed out and not yet given back: only these may be given back, and each once.
const issued = new WeakSet<Float64Array>();

function keepIdleForAWhile(): void {
  clearTimeout(trim);
  trim = setTimeout(() => {
    idle.clear();
    idleBytes = 0;
  }, IDLE_MS);
}

/** A series of length n and whether its memory was used before (and so holds old values). */
function take(n: number): { readonly x: Float64Array; readonly used: boolean } {
  const capacity = Math.ceil(n / GRAIN) * GRAIN;
  const buffer = idle.get(capacity)?.pop();
  if (buffer) {
    idleBytes -= buffer.byteLength;
    keepIdleForAWhile();
  }
  const x = new Float64Array(buffer ?? new ArrayBuffer(capacity * 8), 0, n);
  issued.add(x);
  return { x, used: buffer !== undefined };
}

/** A new series of n zeros, as `new Float64Array(n)` gives. */
export function zeros(n: number): Float64Array {
  const { x, used } = take(n);
  // New memory is zero already, and touching it twice would only cost.
  if (used) x.fill(0);
  return x;
}

/** Every position emptied (NaN). */
export function fillGaps(x: Float64Array): Float64Array {
  // A plain loop: the browser's fill() with a value other than 0 is many times slower.
  for (let i = 0; i < x.length; i++) x[i] = NaN;
  return x;
}

/** A new series of n gaps. */
export function gaps(n: number): Float64Array {
  return fillGaps(take(n).x);
}

function giveBack(s: Series): void {
  if (!(s instanceof Float64Array) || !issued.delete(s)) return;
  const buffer = s.buffer as ArrayBuffer;
  // Empty buffers are not worth keeping (and would not count towards the limit).
  if (buffer.byteLength === 0 || idleBytes + buffer.byteLength > IDLE_LIMIT) return;
  const capacity = buffer.byteLength / 8;
  const list = idle.get(capacity);
  if (list) list.push(buffer);
  else idle.set(capacity, [buffer]);
  idleBytes += buffer.byteLength;
  keepIdleForAWhile();
}

/** Every distinct series of an output: its lines, bands and histograms (bands reuse lines). */
export function outputSeries(output: IndicatorOutput): Series[] {
  const all = new Set<Series>();
  for (const line of output.overlays) all.add(line.s);
  for (const band of output.bands) all.add(band.upper).add(band.lower);
  for (const pane of output.panes) {
    for (const line of pane.lines) all.add(line.s);
    if (pane.hist) all.add(pane.hist);
  }
  return [...all];
}

/**
 * Gives back the series of an output the chart no longer draws. Series from elsewhere (scripts,
 * tests) and series already given back are left alone; the output must not be read afterwards.
 */
export function releaseOutput(output: IndicatorOutput): void {
  for (const s of outputSeries(output)) giveBack(s);
}
