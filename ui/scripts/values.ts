// The values a script computes with: a number, a text, or a series (one number per bar, NaN where
// missing). A series and a number combine element by element; two numbers give a number.
import { ScriptError } from './script-error';

export type Series = Float64Array;
export type Value = number | string | Series;

export const SERIES_EXPECTED = 'Datenreihe erwartet';

/** True when neither NaN nor 0. */
export const truthy = (v: number) => v === v && v !== 0;

export function isSeries(v: Value | undefined): v is Series {
  return v instanceof Float64Array;
}

/** A series argument: a number is repeated for every bar; a text or nothing is refused. */
export function seriesOf(v: Value | undefined, bars: number, line: number): Series {
  if (isSeries(v)) return v;
  if (typeof v === 'number') return new Float64Array(bars).fill(v);
  throw new ScriptError(line, SERIES_EXPECTED);
}

/** A number or series operand; texts are refused wherever arithmetic, comparison or `iff` needs one. */
export function operand(v: Value | undefined, line: number): number | Series {
  if (typeof v === 'number' || isSeries(v)) return v;
  throw new ScriptError(line, SERIES_EXPECTED);
}

/** Applies f to each bar of one operand; a number stays a number. */
export function map1(a: number | Series, f: (x: number) => number): number | Series {
  if (typeof a === 'number') return f(a);
  const out = new Float64Array(a.length);
  for (let i = 0; i < a.length; i++) out[i] = f(a[i]);
  return out;
}

/** Applies f bar by bar to two operands; two numbers give a number. */
export function map2(a: number | Series, b: number | Series, bars: number, f: (x: number, y: number) => number): number | Series {
  if (typeof a === 'number' && typeof b === 'number') return f(a, b);
  const out = new Float64Array(bars);
  if (typeof a === 'number') for (let i = 0; i < bars; i++) out[i] = f(a, (b as Series)[i]);
  else if (typeof b === 'number') for (let i = 0; i < bars; i++) out[i] = f(a[i], b);
  else for (let i = 0; i < bars; i++) out[i] = f(a[i], b[i]);
  return out;
}

/** `iff`: a where c is true, else b; always a series. */
export function choose(c: number | Series, a: number | Series, b: number | Series, bars: number): Series {
  const out = new Float64Array(bars);
  for (let i = 0; i < bars; i++) {
    const ci = typeof c === 'number' ? c : c[i];
    out[i] = truthy(ci) ? (typeof a === 'number' ? a : a[i]) : typeof b === 'number' ? b : b[i];
  }
  return out;
}
