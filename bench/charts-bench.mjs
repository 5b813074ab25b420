// Benchmark of the price chart in headless Chromium: node bench/charts-bench.mjs
// Builds the benchmark page with Vite, serves it on 127.0.0.1:48711 and prints, per phase, the
// wall time per frame (fastest and median) and the main thread's processor time per frame.
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, preview } from 'vite';
import { chromium } from '@playwright/test';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const pageRoot = join(root, 'bench/charts-bench-page');
const outDir = join(root, 'build/charts-bench');
const PORT = 48711;

await build({
  configFile: false,
  logLevel: 'warn',
  root: pageRoot,
  base: './',
  build: { outDir, emptyOutDir: true, target: 'es2022', reportCompressedSize: false, minify: false },
});
const server = await preview({ configFile: false, logLevel: 'warn', root: pageRoot, build: { outDir }, preview: { host: '127.0.0.1', port: PORT, strictPort: true } });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const ms = (v) => `${v.toFixed(2)} ms`.padStart(9);
const sorted = (a) => a.slice().sort((x, y) => x - y);

try {
  for (const dpr of [1, 2]) {
    const page = await browser.newPage({ viewport: { width: 1400, height: 600 }, deviceScaleFactor: dpr });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const threadTime = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;
    await page.goto(`http://127.0.0.1:${PORT}/`);
    await page.waitForFunction(() => 'chartBench' in window);
    await page.evaluate(async (d) => {
      await document.fonts.ready;
      window.chartBench.setup(d);
      window.chartBench.makeFresh(10);
    }, dpr);
    // A phase: wall times from the page, processor time of the main thread around it.
    const phase = async (label, fn, arg, count, goal) => {
      const before = await threadTime();
      const walls = await page.evaluate(([name, a, n]) => {
        const b = window.chartBench;
        if (name === 'firstDraw' || name === 'prepareOnly' || name === 'firstFrame') return Array.from({ length: n }, () => b[name]());
        return b[name](a, n);
      }, [fn, arg, count]);
      const cpu = ((await threadTime()) - before) / walls.length;
      const s = sorted(walls);
      const target = goal ? `   goal ≤ ${goal} ms` : '';
      console.log(`  ${label.padEnd(34)} wall min ${ms(s[0])}  median ${ms(s[s.length >> 1])}   processor ${ms(cpu)} per frame${target}`);
    };
    console.log(`price chart, 100'000 daily candles, volume, 5 overlays, 1320 x 460 px, device pixel ratio ${dpr}`);
    await phase('first draw (prepare + paint)', 'firstDraw', null, 5, 50);
    await phase('  of which preparation', 'prepareOnly', null, 5);
    await phase('  of which the first frame', 'firstFrame', null, 5);
    await phase('crosshair frame, initial view', 'crosshair', 'initial', 120);
    await phase('pan frame, initial view', 'pan', 'initial', 120);
    await phase('crosshair frame, fully zoomed out', 'crosshair', 'out', 120);
    await phase('pan frame, fully zoomed out', 'pan', 'out', 120);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
