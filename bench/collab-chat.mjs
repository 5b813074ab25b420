// Benchmark of the chat in headless Chromium: node bench/collab-chat.mjs
// Builds the benchmark page with Vite, serves it on 127.0.0.1:48712 and prints each figure beside
// its goal: decrypting 1'000 messages of one conversation (goal: at most 200 ms), and opening a
// conversation with 5'000 held messages, scrolled to the bottom (goal: no frame over 50 ms); the
// notes page with 2'000 notes of 40 securities (goals: first paint at most 300 ms, a search
// keystroke at most 50 ms).
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, preview } from 'vite';
import react from '@vitejs/plugin-react';
import { chromium } from '@playwright/test';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const pageRoot = join(root, 'bench/collab-chat-page');
const outDir = join(root, 'build/collab-chat-bench');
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
const ms = (v) => `${v.toFixed(1)} ms`.padStart(9);

try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  // The main thread's processor time beside the wall time: on a busy machine the wall time waits
  // for other processes, the processor time does not.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const threadTime = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;
  await page.goto(`http://127.0.0.1:${PORT}/`);
  await page.waitForFunction(() => 'chatBench' in window);
  const before = await threadTime();
  const walls = sorted(await page.evaluate(() => window.chatBench.decrypt(1000, 5)));
  const median = walls[walls.length >> 1];
  console.log(
    `decrypt 1'000 messages            median ${ms(median)}  worst ${ms(walls.at(-1))}   processor per round (with sealing) ${ms(((await threadTime()) - before) / 5)}   goal ≤ 200 ms: ${median <= 200 ? 'ok' : 'OVER'}`,
  );
  for (let round = 0; round < 3; round++) {
    const before = await threadTime();
    const { mount, frames, atBottom } = await page.evaluate(() => window.chatBench.open(5000));
    const cpu = (await threadTime()) - before;
    const longest = Math.max(...frames);
    console.log(
      `open 5'000 held messages          render ${ms(mount)}  longest frame ${ms(longest)}   processor in all ${ms(cpu)}   at bottom: ${atBottom ? 'yes' : 'NO'}   goal ≤ 50 ms per frame: ${longest <= 50 ? 'ok' : 'OVER'}`,
    );
  }
  for (let round = 0; round < 3; round++) {
    const before = await threadTime();
    const { firstPaint, keystrokes } = await page.evaluate(() => window.chatBench.notes(2000, 40, ['m', 'ma', 'mar', 'marg', 'sym1', 'sym12', 'x', '']));
    const cpu = (await threadTime()) - before;
    const worst = Math.max(...keystrokes);
    const median = sorted(keystrokes)[keystrokes.length >> 1];
    console.log(
      `notes, 2'000 of 40 securities     first paint ${ms(firstPaint)} (goal ≤ 300 ms: ${firstPaint <= 300 ? 'ok' : 'OVER'})   keystroke median ${ms(median)} worst ${ms(worst)} (goal ≤ 50 ms: ${worst <= 50 ? 'ok' : 'OVER'})   processor in all ${ms(cpu)}`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
