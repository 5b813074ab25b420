import { describe, expect, test } from 'vitest';
import { palette } from './colors';
import { isParseCached, PARSE_CACHE_SIZE, runScript, ScriptError } from './run-script';
import { candlesFromCloses } from './test-candles';

// Five bars: closes 10 11 12 11 13; open = close − 0.5, high = close + 1, low = close − 1,
// volume 100 200 300 400 500.
const bars = candlesFromCloses([10, 11, 12, 11, 13]);
const _ = null;

/** The first plotted line of a script on the five bars. */
function plotted(code: string) {
  return runScript(code, bars).overlays[0].series;
}

function errorOf(code: string): string {
  try {
    runScript(code, bars);
  } catch (e) {
    expect(e).toBeInstanceOf(ScriptError);
    return (e as Error).message;
  }
  throw new Error(`no error for ${code}`);
}

describe('values', () => {
  // code → the plotted series (a single number stands for the same value on every bar)
  const cases: readonly [string, number | readonly (number | null)[]][] = [
    ['plot(1_000)', 1000],
    ['x = 2_5.5\nplot(x)', 25.5],
    ['plot(.5 + 5.)', 5.5],
    ['plot(-2^2)', -4],
    ['plot(2^3^2)', 512],
    ['plot(2^-1)', 0.5],
    ['plot(- -+2)', 2],
    ['plot(1 + 2 * 3)', 7],
    ['plot((1 + 2) * 3)', 9],
    ['plot(10 - 4 - 3)', 3],
    ['plot(8 / 4 / 2)', 1],
    ['plot(-7 % 3)', -1],
    ['plot(7 % -3)', 1],
    ['plot(0 ? 2 : 0 ? 3 : 4)', [4, 4, 4, 4, 4]],
    ['plot(1 < 2 == 1)', 1],
    ['plot(1 or 0 and 0)', 1],
    ['plot(1 oder 0 und 0)', 1],
    ['plot(nicht 0)', 1],
    ['plot(not 3)', 0],
    ['plot(!!5)', 1],
    ['plot(close / 0)', [_, _, _, _, _]],
    ['plot(close % 0)', [_, _, _, _, _]],
    // NaN is neither true nor false in comparisons, but counts as not true
    ['plot(close > sma(close, 3))', [_, _, 1, 0, 1]],
    ['plot(!(close / 0))', 1],
    ['plot((close / 0) or 0)', 0],
    ['plot((close / 0) == (close / 0))', [_, _, _, _, _]],
    ['plot(close == 11)', [0, 1, 0, 1, 0]],
    ['plot(close > 11 ? high : low)', [9, 10, 13, 10, 14]],
    ['plot(SMA(close, 2))', [_, 10.5, 11.5, 11.5, 12]],
    ['plot(sma(close, 2.6))', [_, _, 11, 11.333333333333334, 12]],
    ['plot(sma(close, bar_index))', [_, _, _, 11, 11.75]],
    ['plot(sma(close, 2.5))', [_, _, 11, 11.333333333333334, 12]],
    ['plot(ema(close, 2))', [_, 10.5, 11.5, 11.166666666666666, 12.388888888888888]],
    ['plot(rma(close, 2))', [_, 10.5, 11.25, 11.125, 12.0625]],
    ['plot(wma(close, 2))', [_, 32 / 3, 35 / 3, 34 / 3, 37 / 3]],
    ['plot(stdev(close, 2))', [_, 0.5, 0.5, 0.5, 1]],
    ['plot(highest(close, 3))', [_, _, 12, 12, 13]],
    ['plot(lowest(close, 3))', [_, _, 10, 11, 11]],
    ['plot(sum(close, 2))', [_, 21, 23, 23, 24]],
    ['plot(cum(iff(close > 11, 1, close / 0)))', [0, 0, 1, 1, 2]],
    ['plot(prev(close))', [_, 10, 11, 12, 11]],
    ['plot(change(close, 2))', [_, _, 2, 0, 1]],
    ['plot(roc(bar_index, 1))', [_, _, 100, 50, 100 / 3]],
    ['plot(rsi(close, 2))', [_, _, 100, 50, 250 / 3]],
    ['plot(rsi(bar_index, 2))', [_, _, 100, 100, 100]],
    ['plot(tr())', [2, 2, 2, 2, 3]],
    ['plot(atr(2))', [_, 2, 2, 2, 2.5]],
    ['plot(vwap(2))', [_, (10 * 100 + 11 * 200) / 300, (11 * 200 + 12 * 300) / 500, (12 * 300 + 11 * 400) / 700, (11 * 400 + 13 * 500) / 900]],
    ['plot(bb_upper(close, 2, "x"))', [_, 11.5, 12.5, 12.5, 14]],
    ['plot(bb_lower(close, 2, 1))', [_, 10, 11, 11, 11]],
    ['plot(macd(close, 1, 2) - (close - ema(close, 2)))', [_, 0, 0, 0, 0]],
    ['plot(macd_signal(close, 1, 2, 2))', [_, _, 0.5, 1 / 18, 23 / 54]],
    ['plot(crossover(close, 11.5))', [0, 0, 1, 0, 1]],
    ['plot(crossunder(close, 11.5))', [0, 0, 0, 1, 0]],
    ['plot(cross(close, 11.5))', [0, 0, 1, 1, 1]],
    ['plot(round(-2.5) + round(2.5))', 0],
    ['plot(sign(-3) + abs(-2) + sqrt(9) + log(exp(2)))', 6],
    ['plot(min(close, 11) + max(1, 2) + pow(2, 3))', [20, 21, 21, 21, 21]],
    ['plot(nz(close / 0, 7) + nz(close / 0))', 7],
    ['plot(iff(1, 2, 3))', [2, 2, 2, 2, 2]],
    ['plot(hl2 + hlc3 + ohlc4 - 3 * close)', [-0.125, -0.125, -0.125, -0.125, -0.125]],
    ['plot(log(0))', [_, _, _, _, _]],
    ['plot(pi)', Math.PI],
    ['a = 1; b = a + 1\nplot(b)', 2],
    ['hl2 = 4\nbar_index = 1\nplot(hl2 + bar_index)', 5],
    ['x = 1\nx = x + 1\nplot(x)', 2],
  ];
  test.each(cases)('%s', (code, expected) => {
    const series = plotted(code);
    const want = typeof expected === 'number' ? bars.map(() => expected) : expected;
    expect(series).toHaveLength(want.length);
    series.forEach((v, i) => {
      if (want[i] === null) expect(v).toBeNull();
      else expect(v).toBeCloseTo(want[i] as number, 9);
    });
  });

  test('a missing volume is no value, and a window over it has none', () => {
    const gap = candlesFromCloses([10, 11, 12, 11], [100, undefined, 300, 400]);
    expect(runScript('plot(volume)\nplot(vwap(2))', gap).overlays.map((o) => o.series)).toEqual([
      [100, null, 300, 400],
      [null, null, null, (12 * 300 + 11 * 400) / 700],
    ]);
  });
});

describe('errors', () => {
  // code → the exact message; the line is that of the offending token, call, name or assignment
  const cases: readonly [string, string][] = [
    ['plot(1.2.3)', 'Zeile 1: Ungültige Zahl «1.2.3»'],
    ['x = 1\nplot(1_.2_.)', 'Zeile 2: Ungültige Zahl «1.2.»'],
    ['x = .', 'Zeile 1: Ungültige Zahl «.»'],
    ['x = "abc', 'Zeile 1: Text nicht abgeschlossen'],
    ["x = 'ab\n'", 'Zeile 1: Text nicht abgeschlossen'],
    ['x = 1 @ 2', 'Zeile 1: Unbekanntes Zeichen «@»'],
    ['x = 1 € 2', 'Zeile 1: Unbekanntes Zeichen «€»'],
    ['plot(close', 'Zeile 1: «)» erwartet, gefunden «Ende»'],
    ['plot(close 1)', 'Zeile 1: «)» erwartet, gefunden «1»'],
    ['x = 1 ? 2\ny = 1', 'Zeile 1: «:» erwartet, gefunden «Zeilenende»'],
    ['x = sma(close,\n 2)', 'Zeile 1: Unerwartet: «Zeilenende»'],
    ['x = (1\n+ 2)', 'Zeile 1: «)» erwartet, gefunden «Zeilenende»'],
    ['a = = b', 'Zeile 1: Unerwartet: «=»'],
    ['x = 1 +', 'Zeile 1: Unerwartet: «Ende»'],
    ['x = 1 + ;', 'Zeile 1: Unerwartet: «;»'],
    ['plot(1) 2', 'Zeile 1: Zeilenende erwartet, gefunden «2»'],
    ['a == b = 1', 'Zeile 1: Zeilenende erwartet, gefunden «=»'],
    ['x = 1 y = 2', 'Zeile 1: Zeilenende erwartet, gefunden «y»'],
    ['\n\nclose = 1', 'Zeile 3: «close» ist reserviert'],
    ['volume = 1', 'Zeile 1: «volume» ist reserviert'],
    ['plot(Close)', 'Zeile 1: Unbekannter Name «Close»'],
    ['x = 1\ny = x + z', 'Zeile 2: Unbekannter Name «z»'],
    ['plot(foo(1))', 'Zeile 1: Unbekannte Funktion «foo»'],
    ['x = toString(1)', 'Zeile 1: Unbekannte Funktion «tostring»'],
    ['x = constructor', 'Zeile 1: Unbekannter Name «constructor»'],
    ['x = sma(close)', 'Zeile 1: Länge fehlt'],
    ['x = roc(close)', 'Zeile 1: Länge fehlt'],
    ['x = sma(close, "20")', 'Zeile 1: Zahl erwartet'],
    ['x = sma(close, 0)', 'Zeile 1: Länge muss zwischen 1 und 5000 liegen'],
    ['x = sma(close, 5001)', 'Zeile 1: Länge muss zwischen 1 und 5000 liegen'],
    ['x = sma(close, 0.9)', 'Zeile 1: Länge muss zwischen 1 und 5000 liegen'],
    ['x = sma(close, close / 0)', 'Zeile 1: Länge muss zwischen 1 und 5000 liegen'],
    ['x = atr(-1)', 'Zeile 1: Länge muss zwischen 1 und 5000 liegen'],
    ['x = sma("close", 2)', 'Zeile 1: Datenreihe erwartet'],
    ['x = sma()', 'Zeile 1: Datenreihe erwartet'],
    ['x = abs()', 'Zeile 1: Datenreihe erwartet'],
    ['x = max(1)', 'Zeile 1: Datenreihe erwartet'],
    ['x = iff(1, 2)', 'Zeile 1: Datenreihe erwartet'],
    // texts are refused by arithmetic, comparisons, conditions and iff
    ['x = close + "a"', 'Zeile 1: Datenreihe erwartet'],
    ['x = 1\ny = "a" > 1', 'Zeile 2: Datenreihe erwartet'],
    ['x = -"a"', 'Zeile 1: Datenreihe erwartet'],
    ['x = "a" ? 1 : 2', 'Zeile 1: Datenreihe erwartet'],
    ['x = iff(1, "a", 2)', 'Zeile 1: Datenreihe erwartet'],
    ['x = abs("a")', 'Zeile 1: Datenreihe erwartet'],
    ['hline(close)', 'Zeile 1: hline braucht eine Zahl'],
    ['hline("70")', 'Zeile 1: hline braucht eine Zahl'],
    ['hline()', 'Zeile 1: hline braucht eine Zahl'],
    ['buy("x")', 'Zeile 1: buy braucht eine Datenreihe'],
    ['SELL()', 'Zeile 1: sell braucht eine Datenreihe'],
    ['PLOT()', 'Zeile 1: plot braucht eine Datenreihe'],
    ['pane("x")', 'Zeile 1: pane braucht eine Datenreihe'],
    // deep nesting is refused with the line, never a stack overflow
    [`x = 1\nplot(${'('.repeat(20_000)}1${')'.repeat(20_000)})`, 'Zeile 2: Ausdruck zu tief verschachtelt'],
    [`x = ${'-'.repeat(20_000)}1`, 'Zeile 1: Ausdruck zu tief verschachtelt'],
    [`x = 1${'+1'.repeat(20_000)}`, 'Zeile 1: Ausdruck zu tief verschachtelt'],
    [`x = 2${'^2'.repeat(20_000)}`, 'Zeile 1: Ausdruck zu tief verschachtelt'],
    [`x = ${'abs('.repeat(20_000)}1${')'.repeat(20_000)}`, 'Zeile 1: Ausdruck zu tief verschachtelt'],
    [`x = 1${' ? 1 : 1'.repeat(20_000)}`, 'Zeile 1: Ausdruck zu tief verschachtelt'],
  ];
  const named = cases.map(([code, message]) => [code.length > 60 ? `${code.slice(0, 30)}…` : code, code, message]);
  test.each(named)('%s', (_name, code, message) => {
    expect(errorOf(code)).toBe(message);
  });

  test('a script error carries its line apart from the message', () => {
    try {
      runScript('x = 1\n\ny = q', bars);
      expect.unreachable();
    } catch (e) {
      expect(e).toMatchObject({ line: 3, detail: 'Unbekannter Name «q»' });
    }
  });

  test('a moderately nested expression is fine', () => {
    expect(plotted(`plot(${'('.repeat(100)}1${')'.repeat(100)} + 1${'+1'.repeat(100)})`)[0]).toBe(102);
  });
});

describe('outputs', () => {
  test('plot labels count within their list, colours follow all lines so far', () => {
    const r = runScript('plot(close)\nplot(close)\npane(close)\nplot(close, "A", "Blau")\npane(close, "B", "#abc")\nplot(close, 3, "#ab")', bars);
    expect(r.overlays.map((o) => [o.label, o.color])).toEqual([
      ['plot 1', palette[0]],
      ['plot 2', palette[1]],
      ['A', '#8fa3bf'],
      ['plot 4', palette[5]],
    ]);
    expect(r.panes.map((o) => [o.label, o.color])).toEqual([
      ['pane 1', palette[2]],
      ['B', '#abc'],
    ]);
  });

  test.each([
    ['grün', '#9db89f'],
    ['GRUEN', '#9db89f'],
    ['Türkis', '#7fb3b0'],
    ['gray', '#8f8d88'],
    ['weiss', '#ecebe7'],
    ['#A1B2C3D4', '#A1B2C3D4'],
    ['#abcdef123', palette[0]],
    ['purpur', palette[0]],
  ])('colour %s gives %s', (name, color) => {
    expect(runScript(`plot(close, "x", "${name}")`, bars).overlays[0].color).toBe(color);
  });

  test('buy and sell marks accumulate over calls; a number marks every bar', () => {
    const r = runScript('buy(close > 11)\nbuy(bar_index == 0)\nsell(1)\nsell(0)\nhline(70)\nhline(-30.5)', bars);
    expect(r.buy).toEqual([true, false, true, false, true]);
    expect(r.sell).toEqual([true, true, true, true, true]);
    expect(r.levels).toEqual([70, -30.5]);
  });

  test('output functions give 0, so they may stand in expressions', () => {
    expect(plotted('x = hline(5) + 1\nplot(x)')).toEqual([1, 1, 1, 1, 1]);
  });

  test('a script of comments alone gives an empty result', () => {
    expect(runScript('// nur Kommentar\n# noch einer\n\n', bars)).toEqual({
      overlays: [],
      panes: [],
      levels: [],
      buy: [false, false, false, false, false],
      sell: [false, false, false, false, false],
    });
  });

  test('a script runs on no candles at all', () => {
    expect(runScript('plot(sma(close, 3))\nbuy(close > open)', []).overlays[0].series).toEqual([]);
  });

  test('German and English keywords are operators only in lower case', () => {
    expect(errorOf('x = 1 AND 1')).toBe('Zeile 1: Zeilenende erwartet, gefunden «AND»');
  });
});

describe('parse cache', () => {
  test('holds 50 texts, drops the one added earliest, and a hit does not refresh it', () => {
    const code = (k: number) => `plot(${k}) // cache ${k}`;
    for (let k = 0; k < PARSE_CACHE_SIZE; k++) runScript(code(k), bars);
    runScript(code(0), bars); // a hit: stays the earliest entry
    runScript(code(PARSE_CACHE_SIZE), bars);
    expect(isParseCached(code(0))).toBe(false);
    expect(isParseCached(code(1))).toBe(true);
    expect(isParseCached(code(PARSE_CACHE_SIZE))).toBe(true);
  });

  test('a failing parse is not cached and fails again', () => {
    expect(errorOf('x = (')).toBe('Zeile 1: Unerwartet: «Ende»');
    expect(isParseCached('x = (')).toBe(false);
    expect(errorOf('x = (')).toBe('Zeile 1: Unerwartet: «Ende»');
  });
});
