// Start-up of the interface in the browser preview, and the size of the JavaScript it loads first.
//   ./kestrel build && node bench/shell-start.mjs      (KESTREL_PREVIEW_PORT picks the port, default 48420)
// Prints: the initial JavaScript and CSS (gzip) against the 300 KB goal; the median time from navigation
// start to an interactive start page with the sample document stored; the time from "Beispiel ansehen"
// to the start page; and the time from a click in the sidebar to the next page.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const ROOT = new URL('..', import.meta.url).pathname;
const PORT = Number(process.env.KESTREL_PREVIEW_PORT ?? 48420);
const BASE = `http://127.0.0.1:${PORT}/`;
const RUNS = Number(process.env.RUNS ?? 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function initialBundle() {
  const dir = join(ROOT, 'build/ui');
  const html = readFileSync(join(dir, 'index.html'), 'utf8');
  const files = [...html.matchAll(/(?:src|href)="\.\/(assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1]);
  let js = 0;
  let css = 0;
  for (const f of files) {
    const size = gzipSync(readFileSync(join(dir, f))).length;
    if (f.endsWith('.js')) js += size;
    else css += size;
  }
  return { files, js, css };
}

async function waitForServer() {
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(BASE)).ok) return;
    } catch {
      /* not up yet */
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('preview did not start');
}

// Records when the start page's greeting and the sidebar are both on screen.
const markStart = () => {
  const seen = () => document.querySelector('main.content .page-header h1') && document.querySelector('aside.sidebar nav');
  new MutationObserver((_, obs) => {
    if (seen()) {
      window.__startReady = performance.now();
      obs.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
};

const bundle = initialBundle();
console.log(`initial JavaScript (gzip): ${(bundle.js / 1024).toFixed(1)} KB of 300 KB; CSS ${(bundle.css / 1024).toFixed(1)} KB`);
console.log(`  files: ${bundle.files.join(', ')}`);

const preview = spawn(join(ROOT, 'node_modules/.bin/vite'), ['preview', '--port', String(PORT), '--strictPort'], {
  cwd: ROOT,
  stdio: 'ignore',
});
try {
  await waitForServer();
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  const viewport = { width: 1320, height: 880 };

  // The sample document as the autosave stores it.
  const first = await browser.newContext({ viewport });
  const p0 = await first.newPage();
  await p0.goto(BASE);
  await p0.locator('.welcome-actions .btn.ghost').click();
  await p0.waitForFunction(() => localStorage.getItem('orlan-data') !== null);
  const stored = await p0.evaluate(() => localStorage.getItem('orlan-data'));
  await first.close();

  const starts = [];
  const clicks = [];
  const samples = [];
  for (let i = 0; i < RUNS; i++) {
    const ctx = await browser.newContext({ viewport });
    await ctx.addInitScript((text) => localStorage.setItem('orlan-data', text), stored);
    await ctx.addInitScript(markStart);
    const page = await ctx.newPage();
    await page.goto(BASE);
    await page.waitForFunction(() => window.__startReady !== undefined);
    starts.push(await page.evaluate(() => window.__startReady));
    const t0 = await page.evaluate(() => performance.now());
    await page.locator('button.nav-item[data-page="settings"]').click();
    await page.locator('main.content[data-page="settings"] h1').waitFor();
    clicks.push((await page.evaluate(() => performance.now())) - t0);
    await ctx.close();

    const fresh = await browser.newContext({ viewport });
    const wp = await fresh.newPage();
    await wp.goto(BASE);
    const button = wp.locator('.welcome-actions .btn.ghost');
    await button.waitFor();
    const elapsed = await button.evaluate(
      (b) =>
        new Promise((resolve) => {
          const t = performance.now();
          new MutationObserver((_, obs) => {
            if (document.querySelector('main.content .page-header h1')) {
              obs.disconnect();
              resolve(performance.now() - t);
            }
          }).observe(document, { childList: true, subtree: true });
          b.click();
        }),
    );
    samples.push(elapsed);
    await fresh.close();
  }
  await browser.close();
  const fmt = (xs) => `median ${median(xs).toFixed(0)} ms (min ${Math.min(...xs).toFixed(0)}, max ${Math.max(...xs).toFixed(0)}, ${xs.length} runs)`;
  console.log(`navigation start → interactive start page with the sample stored: ${fmt(starts)}`);
  console.log(`"Beispiel ansehen" → start page: ${fmt(samples)}`);
  console.log(`sidebar click → settings page: ${fmt(clicks)}`);
} finally {
  preview.kill();
}
