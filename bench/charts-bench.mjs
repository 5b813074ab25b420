// Benchmark of the price chart in headless Chromium: node bench/charts-bench.mjs
// Builds the benchmark page with Vite, serves it on 127.0.0.1:48711 and prints the timings.
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, preview } from 'vite';
import { chromium } from '@playwright/test';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const pageRoot = join(root, 'bench/charts-bench-page');
const outDir = join(root, 'build/charts-bench');
const PORT = 48711;

await build({ configFile: false, logLevel: 'warn', root: pageRoot, base: './', build: { outDir, emptyOutDir: true, target: 'es2022', reportCompressedSize: false, minify: false } });
const server = await preview({ configFile: false, logLevel: 'warn', root: pageRoot, build: { outDir }, preview: { host: '127.0.0.1', port: PORT, strictPort: true } });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const f = (ms) => `${ms.toFixed(2)} ms`;
try {
  for (const dpr of [1, 2]) {
    const page = await browser.newPage({ viewport: { width: 1400, height: 600 }, deviceScaleFactor: dpr });
    await page.goto(`http://127.0.0.1:${PORT}/`);
    await page.waitForFunction(() => 'runBench' in window);
    const r = await page.evaluate((d) => window.runBench(d), dpr);
    console.log(`price chart, 100'000 daily candles, volume, 5 overlays, 1320 x 460 px, device pixel ratio ${r.dpr}`);
    console.log(`  first draw (prepare + paint):  ${r.firstDraw.map(f).join(', ')}`);
    for (const v of r.views) {
      console.log(`  ${v.label}: span ${Math.round(v.span)} bars, ${v.bw.toFixed(4)} px per bar`);
      console.log(`    crosshair frame  min ${f(v.crosshair.min)}  median ${f(v.crosshair.median)}  p95 ${f(v.crosshair.p95)}  max ${f(v.crosshair.max)}`);
      console.log(`    pan frame        min ${f(v.pan.min)}  median ${f(v.pan.median)}  p95 ${f(v.pan.p95)}  max ${f(v.pan.max)}`);
    }
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
