// Runs a parsed script once, top to bottom, on whole series. Every statement sees the variables
// of the statements before it; the output functions collect what the script declares.
import type { Candle } from '../charts/market-types';
import { lineColor } from './colors';
import { library, type CallContext } from './library';
import { ScriptError } from './script-error';
import type { Expr, Program } from './syntax';
import { choose, map1, map2, operand, truthy, type Series, type Value } from './values';

export type OutputSeries = readonly (number | null)[];

export interface ScriptLine {
  readonly label: string;
  readonly series: OutputSeries;
  readonly color: string;
}

export interface ScriptResult {
  readonly overlays: readonly ScriptLine[];
  readonly panes: readonly ScriptLine[];
  readonly levels: readonly number[];
  readonly buy: readonly boolean[];
  readonly sell: readonly boolean[];
}

const RESERVED = new Set(['open', 'high', 'low', 'close', 'volume']);

const BINARY: Readonly<Record<string, (x: number, y: number) => number>> = {
  '+': (x, y) => x + y,
  '-': (x, y) => x - y,
  '*': (x, y) => x * y,
  '/': (x, y) => (y === 0 ? NaN : x / y),
  '%': (x, y) => (y === 0 ? NaN : x % y),
  '^': (x, y) => x ** y,
  '<': (x, y) => (x !== x || y !== y ? NaN : x < y ? 1 : 0),
  '<=': (x, y) => (x !== x || y !== y ? NaN : x <= y ? 1 : 0),
  '>': (x, y) => (x !== x || y !== y ? NaN : x > y ? 1 : 0),
  '>=': (x, y) => (x !== x || y !== y ? NaN : x >= y ? 1 : 0),
  '==': (x, y) => (x !== x || y !== y ? NaN : x === y ? 1 : 0),
  '!=': (x, y) => (x !== x || y !== y ? NaN : x !== y ? 1 : 0),
  '&&': (x, y) => (truthy(x) && truthy(y) ? 1 : 0),
  '||': (x, y) => (truthy(x) || truthy(y) ? 1 : 0),
};

const UNARY: Readonly<Record<string, (x: number) => number>> = {
  '-': (x) => -x,
  '+': (x) => x,
  '!': (x) => (truthy(x) ? 0 : 1),
};

function outputSeries(s: Series): OutputSeries {
  const out = new Array<number | null>(s.length);
  for (let i = 0; i < s.length; i++) out[i] = Number.isFinite(s[i]) ? s[i] : null;
  return out;
}

function candleField(candles: readonly Candle[], f: (c: Candle) => number): Series {
  const out = new Float64Array(candles.length);
  for (let i = 0; i < candles.length; i++) out[i] = f(candles[i]);
  return out;
}

const BUILT_INS: Readonly<Record<string, (c: readonly Candle[]) => Value>> = {
  open: (c) => candleField(c, (k) => k.o),
  high: (c) => candleField(c, (k) => k.h),
  low: (c) => candleField(c, (k) => k.l),
  close: (c) => candleField(c, (k) => k.c),
  volume: (c) => candleField(c, (k) => (typeof k.v === 'number' ? k.v : NaN)),
  hl2: (c) => candleField(c, (k) => (k.h + k.l) / 2),
  hlc3: (c) => candleField(c, (k) => (k.h + k.l + k.c) / 3),
  ohlc4: (c) => candleField(c, (k) => (k.o + k.h + k.l + k.c) / 4),
  bar_index: (c) => Float64Array.from(c, (_, i) => i),
  pi: () => Math.PI,
};

export function evaluate(program: Program, candles: readonly Candle[]): ScriptResult {
  const bars = candles.length;
  const variables = new Map<string, Value>();
  // The candle series are built when first used and then shared: values are never changed in place.
  const builtIn = new Map<string, Value>();
  const builtInValue = (name: string): Value | undefined => {
    if (!Object.hasOwn(BUILT_INS, name)) return undefined;
    let v = builtIn.get(name);
    if (v === undefined) {
      v = BUILT_INS[name](candles);
      builtIn.set(name, v);
    }
    return v;
  };
  const candleSeries = (name: string) => builtInValue(name) as Series;

  const overlays: ScriptLine[] = [];
  const panes: ScriptLine[] = [];
  const levels: number[] = [];
  const buy = new Array<boolean>(bars).fill(false);
  const sell = new Array<boolean>(bars).fill(false);

  const mark = (marks: boolean[], c: number | Series) => {
    for (let i = 0; i < bars; i++) if (truthy(typeof c === 'number' ? c : c[i])) marks[i] = true;
  };

  const output = (name: string, args: readonly Value[], line: number): boolean => {
    if (name === 'hline') {
      if (typeof args[0] !== 'number') throw new ScriptError(line, 'hline braucht eine Zahl');
      levels.push(args[0]);
      return true;
    }
    if (name !== 'plot' && name !== 'pane' && name !== 'buy' && name !== 'sell') return false;
    const first = args[0];
    if (first === undefined || typeof first === 'string') throw new ScriptError(line, `${name} braucht eine Datenreihe`);
    if (name === 'buy' || name === 'sell') {
      mark(name === 'buy' ? buy : sell, first);
      return true;
    }
    const list = name === 'plot' ? overlays : panes;
    const label = typeof args[1] === 'string' ? args[1] : `${name} ${list.length + 1}`;
    const color = lineColor(args[2], overlays.length + panes.length);
    const s = typeof first === 'number' ? new Float64Array(bars).fill(first) : first;
    list.push({ label, series: outputSeries(s), color });
    return true;
  };

  const cx = (line: number): CallContext => ({
    bars,
    line,
    high: () => candleSeries('high'),
    low: () => candleSeries('low'),
    close: () => candleSeries('close'),
    volume: () => candleSeries('volume'),
  });

  const evalExpr = (e: Expr): Value => {
    switch (e.kind) {
      case 'number':
      case 'text':
        return e.value;
      case 'name': {
        const v = variables.get(e.name) ?? builtInValue(e.name);
        if (v === undefined) throw new ScriptError(e.line, `Unbekannter Name «${e.name}»`);
        return v;
      }
      case 'unary':
        return map1(operand(evalExpr(e.operand), e.line), UNARY[e.operator]);
      case 'binary': {
        const left = operand(evalExpr(e.left), e.line);
        const right = operand(evalExpr(e.right), e.line);
        return map2(left, right, bars, BINARY[e.operator]);
      }
      case 'conditional': {
        const c = operand(evalExpr(e.condition), e.line);
        const a = operand(evalExpr(e.then), e.line);
        const b = operand(evalExpr(e.else), e.line);
        return choose(c, a, b, bars);
      }
      case 'call': {
        const args = e.args.map(evalExpr);
        if (output(e.name, args, e.line)) return 0;
        const f = library.get(e.name);
        if (!f) throw new ScriptError(e.line, `Unbekannte Funktion «${e.name}»`);
        return f(args, cx(e.line));
      }
    }
  };

  for (const st of program) {
    if (st.kind === 'assign') {
      if (RESERVED.has(st.name)) throw new ScriptError(st.line, `«${st.name}» ist reserviert`);
      variables.set(st.name, evalExpr(st.expression));
    } else {
      evalExpr(st.expression);
    }
  }
  return { overlays, panes, levels, buy, sell };
}
