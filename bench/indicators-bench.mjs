// Benchmark of the indicator engine in headless Chromium: node bench/indicators-bench.mjs
// Builds the benchmark page with Vite, serves it on a free port of 127.0.0.1 and prints the time
// for all catalogue indicators on 100'000 bars (in memory given back by the run before last, as on
// a chart whose candles change, and in new memory, as on a newly opened chart), the slowest types,
// and single 200-period indicators, each beside its goal: wall time (fastest and median of several
// runs) and the main thread's processor time per run, since on a busy machine the wall clock also
// counts other programs' turns. Beside the totals it prints the bare cost of new memory for the
// series the chart keeps, once in memory the browser still holds from earlier runs and once after a
// garbage collection has given it back to the system: first touches of pages the system supplies
// anew can cost more than the arithmetic. A single indicator's first calls (its code not yet, or not
// fully, compiled) are printed apart from the later ones.
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, preview } from 'vite';
import { chromium } from '@playwright/test';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const pageRoot = join(root, 'bench/indicators-bench-page');
const outDir = join(root, 'build/indicators-bench');
const RUNS = 9;
// Calls of one indicator, and how many of them the browser typically needs to compile its code fully
// (the optimising compiler works beside the page and takes its time for the longer loops).
const CALLS = 15;
const WARMING = 5;

await build({
  configFile: false,
  logLevel: 'warn',
  root: pageRoot,
  base: './',
  build: { outDir, emptyOutDir: true, target: 'es2022', reportCompressedSize: false, minify: false },
});
const server = await preview({ configFile: false, logLevel: 'warn', root: pageRoot, build: { outDir }, preview: { host: '127.0.0.1', port: 0 } });
const url = server.resolvedUrls.local[0];
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const ms = (v) => `${v.toFixed(1)} ms`.padStart(9);
const stats = (a) => {
  const s = a.slice().sort((x, y) => x - y);
  return { min: s[0], median: s[s.length >> 1] };
};

try {
  const page = await browser.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const threadTime = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;
  /** Runs fn in the page: its answer and the processor time of the main thread around it. */
  const timed = async (fn, arg) => {
    const before = await threadTime();
    const value = await page.evaluate(fn, arg);
    return { value, cpu: (await threadTime()) - before };
  };
  await page.goto(url);
  await page.waitForFunction(() => 'indicatorBench' in window);
  /** RUNS runs of all types; the first two are left out of the figures (code still compiling, memory
   * still held from before). */
  const allTypes = async (giveBack) => {
    const runs = [];
    const cpus = [];
    for (let r = 0; r < RUNS; r++) {
      const { value, cpu } = await timed((g) => window.indicatorBench.allTypes(g), giveBack);
      runs.push(value);
      cpus.push(cpu);
    }
    return { runs, total: stats(runs.slice(2).map((r) => r.total)), cpu: stats(cpus.slice(2)) };
  };
  const reused = await allTypes(true);
  const fresh = await allTypes(false);
  const runs = [...reused.runs.slice(2), ...fresh.runs.slice(2)];
  console.log(`indicator engine, 100'000 daily candles, headless Chromium (runs 3 to ${RUNS} of each kind)`);
  for (const [what, r] of [['in memory the chart gave back', reused], ['in new memory', fresh]]) {
    console.log(`  all 27 types, defaults, ${what.padEnd(30)} wall min ${ms(r.total.min)}  median ${ms(r.total.median)}   processor min ${ms(r.cpu.min)}   goal at most 150 ms`);
  }
  const types = Object.keys(runs[0].each);
  const perType = types.map((t) => [t, stats(runs.map((r) => r.each[t])).min]).sort((a, b) => b[1] - a[1]);
  const memory = [];
  for (let r = 0; r < RUNS; r++) memory.push(await page.evaluate((n) => window.indicatorBench.freshMemory(n), runs[0].arrays));
  const settled = [];
  for (let r = 0; r < 5; r++) {
    await cdp.send('HeapProfiler.collectGarbage');
    // The browser hands freed memory back to the system shortly after a collection.
    await new Promise((done) => setTimeout(done, 500));
    settled.push(await page.evaluate((n) => window.indicatorBench.freshMemory(n), runs[0].arrays));
  }
  const mem = stats(memory);
  const sys = stats(settled);
  console.log(`  for comparison, ${runs[0].arrays} new series of 100${"'"}000 values only taken and filled (no arithmetic):`);
  console.log(`    in memory the browser still holds  wall min ${ms(mem.min)}  median ${ms(mem.median)}`);
  console.log(`    after a garbage collection         wall min ${ms(sys.min)}  median ${ms(sys.median)}`);
  console.log(`  slowest types (min): ${perType.slice(0, 6).map(([t, v]) => `${t} ${v.toFixed(1)} ms`).join(', ')}`);
  console.log(`  one 200-period indicator, ${CALLS} calls: the first, the slowest of calls 2 to ${WARMING} (the browser still compiling), and calls ${WARMING + 1} to ${CALLS}`);
  for (const [type, params] of [['sma', [200]], ['ema', [200]], ['rsi', [200]], ['cci', [200]], ['stochrsi', [200, 3, 3]], ['bb', [200, 2]]]) {
    const times = [];
    for (let r = 0; r < CALLS; r++) times.push(await page.evaluate(([t, p]) => window.indicatorBench.one(t, p), [type, params]));
    const s = stats(times.slice(WARMING));
    const warming = Math.max(...times.slice(1, WARMING));
    console.log(
      `  one ${`${type} ${params.join(' ')}`.padEnd(18)} first ${ms(times[0])}  then up to ${ms(warming)}  then wall min ${ms(s.min)}  median ${ms(s.median)}   goal at most 10 ms`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
