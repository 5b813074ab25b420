// Speed of the script language and the backtester. Goals: a 10-statement script with windows of
// 200 over 100’000 bars ≤ 30 ms; a scripted backtest over 1’000’000 bars ≥ 5 million bars per
// second; the editor's live check of a 200-line script ≤ 16 ms per keystroke.
import type { Candle } from '../ui/charts/market-types';
import { runBacktest } from '../ui/scripts/backtest';
import { checkScript } from '../ui/scripts/editor-status';
import { runScript } from '../ui/scripts/run-script';
import { sampleCandles } from '../ui/scripts/sample-candles';

let seed = 7;
const random = () => ((seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31) / 2 ** 31);

function candles(n: number): Candle[] {
  const out: Candle[] = [];
  let c = 100;
  for (let i = 0; i < n; i++) {
    const o = c;
    c *= 1 + (random() - 0.5) * 0.03;
    out.push({ t: i * 86_400_000, o, h: Math.max(o, c) * 1.005, l: Math.min(o, c) * 0.995, c, v: 1000 + Math.floor(random() * 9000) });
  }
  return out;
}

function timings(rounds: number, run: () => void): number[] {
  for (let i = 0; i < 3; i++) run();
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    run();
    times.push(performance.now() - t0);
  }
  return times.sort((a, b) => a - b);
}

const median = (xs: readonly number[]) => xs[Math.floor(xs.length / 2)];

function report(name: string, value: number, unit: string, goal: string, ok: boolean) {
  console.log(`${name.padEnd(34)} ${value.toFixed(2).padStart(10)} ${unit.padEnd(12)} goal ${goal.padEnd(12)} ${ok ? 'ok' : 'OVER'}`);
}

const TEN_STATEMENTS = [
  'fast = ema(close, 50)',
  'slow = sma(close, 200)',
  'dev = stdev(close, 200)',
  'top = highest(high, 200)',
  'bottom = lowest(low, 200)',
  'w = wma(close, 200)',
  'r = rsi(close, 14)',
  'plot(slow + 2 * dev, "Oben")',
  'buy(crossover(fast, slow) and r < 70 and close > (top + bottom) / 2)',
  'sell(crossunder(fast, slow) or close < w - dev)',
].join('\n');

// The machine is often shared: a plain running sum over 100’000 values shows how loaded it is
// (about 0.1 ms on an idle core), so the figures below can be read against it.
const plain = Float64Array.from({ length: 100_000 }, (_, i) => i);
const loopTimes = timings(30, () => {
  const out = new Float64Array(plain.length);
  let s = 0;
  for (let i = 0; i < plain.length; i++) out[i] = s += plain[i];
});
console.log(`${'calibration: running sum over 100k'.padEnd(34)} ${median(loopTimes).toFixed(2).padStart(10)} ms`);

const hundredThousand = candles(100_000);
const scriptTimes = timings(30, () => runScript(TEN_STATEMENTS, hundredThousand));
report('10 statements, windows 200, 100k', median(scriptTimes), 'ms', '≤ 30 ms', median(scriptTimes) <= 30);

const million = candles(1_000_000);
const signals = runScript(TEN_STATEMENTS, million);
const backtestTimes = timings(10, () => runBacktest(million, 'script', {}, 100_000, 0.1, signals));
const barsPerSecond = 1_000_000 / (median(backtestTimes) / 1000) / 1e6;
report('scripted backtest, 1M bars', barsPerSecond, 'Mio bars/s', '≥ 5', barsPerSecond >= 5);
const wholeTimes = timings(5, () => runBacktest(million, 'script', {}, 100_000, 0.1, runScript(TEN_STATEMENTS, million)));
const wholeRate = 1_000_000 / (median(wholeTimes) / 1000) / 1e6;
console.log(`${'  with the script run included'.padEnd(34)} ${wholeRate.toFixed(2).padStart(10)} Mio bars/s   (for information)`);

// 200 lines typed one key at a time: every keystroke is a new text, so every check parses afresh.
const lines: string[] = [];
for (let k = 0; k < 40; k++) {
  lines.push(`a${k} = ema(close, ${5 + k})`, `b${k} = sma(hl2, ${10 + k}) - a${k}`, `c${k} = b${k} > 0 and rsi(close, 14) < 60`, `plot(a${k}, "A ${k}")`, `buy(c${k} and crossover(a${k}, sma(close, 20)))`);
}
const base = lines.join('\n');
const sample = sampleCandles();
let typed = 0;
const keystrokeTimes = timings(100, () => {
  typed++;
  checkScript(`${base}\n// Notiz ${'x'.repeat(typed % 50)}${typed}`, sample);
});
report('live check, 200 lines, keystroke', median(keystrokeTimes), 'ms', '≤ 16 ms', median(keystrokeTimes) <= 16);
console.log(`${'  slowest keystroke'.padEnd(34)} ${keystrokeTimes[keystrokeTimes.length - 1].toFixed(2).padStart(10)} ms`);
