// The charts page's layout "4" in headless Chromium: node bench/charts-layout-bench.mjs
// Four charts of 100'000 daily candles with three indicators each: the first paint of all four
// (goal 400 ms) and crosshair and pan frames of one chart (goal under 16 ms), with the main
// thread's processor time beside the wall time, since the machine may be busy.
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { execSync } from 'node:child_process';
import { build, preview } from 'vite';
import react from '@vitejs/plugin-react';
import { chromium } from '@playwright/test';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const pageRoot = join(root, 'bench/charts-layout-bench-page');
const outDir = join(root, 'build/charts-layout-bench');
const PORT = 48712;

await build({
  configFile: false,
  logLevel: 'warn',
  root: pageRoot,
  base: './',
  plugins: [react()],
  build: { outDir, emptyOutDir: true, target: 'es2022', reportCompressedSize: false },
});
const server = await preview({ configFile: false, logLevel: 'warn', root: pageRoot, build: { outDir }, preview: { host: '127.0.0.1', port: PORT, strictPort: true } });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const sorted = (a) => a.slice().sort((x, y) => x - y);
const line = (label, values, goal) => {
  const s = sorted(values);
  const median = s[s.length >> 1];
  const p90 = s[Math.floor(s.length * 0.9)];
  const verdict = goal === '–' ? '' : median <= parseFloat(goal.slice(1)) ? 'ok' : 'OVER';
  console.log(`  ${label.padEnd(40)} median ${median.toFixed(1).padStart(7)} ms   90th ${p90.toFixed(1).padStart(7)} ms   goal ${goal}   ${verdict}`);
};

try {
  console.log(`load: ${execSync('uptime').toString().trim()}`);
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 }, deviceScaleFactor: 1 });
  await page.goto(`http://127.0.0.1:${PORT}/`);
  await page.waitForFunction(() => 'layoutBench' in window);
  await page.evaluate(() => document.fonts.ready);
  console.log("charts page layout 4: 4 charts x 100'000 daily candles, SMA 50, Bollinger 20 2, RSI 14");
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const threadTime = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;
  const paints = [];
  const cpu = [];
  for (let i = 0; i < 5; i++) {
    const before = await threadTime();
    paints.push(await page.evaluate(() => window.layoutBench.firstPaint()));
    cpu.push((await threadTime()) - before);
  }
  line('first paint of all four charts', paints, '≤400 ms');
  line('  main thread processor time', cpu, '≤400 ms');
  const engine = [];
  for (let i = 0; i < 3; i++) engine.push(await page.evaluate(() => window.layoutBench.indicatorsOnly()));
  line('  of which the 12 indicator outputs', engine, '–');
  line('crosshair frame', await page.evaluate(() => window.layoutBench.frames('crosshair', 60)), '<16 ms');
  line('pan frame', await page.evaluate(() => window.layoutBench.frames('pan', 60)), '<16 ms');
  await page.close();
} finally {
  await browser.close();
  await server.close();
}
