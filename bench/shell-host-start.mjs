// Measured by shell-host-start.sh: from asking WebKitWebDriver for a new host window to the start
// page with the sample document on screen, and the page's own time from navigation start.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { newSession, startDriver } from '../host/tests/webdriver.mjs';

const binary = process.argv[2];
const RUNS = Number(process.env.RUNS ?? 5);
const dataFile = join(process.env.XDG_DATA_HOME, 'ch.kestrel.desktop', 'orlan-data.json');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const READY = `return document.querySelector('main.content .page-header h1') && document.querySelector('aside.sidebar nav') ? performance.now() : null`;

async function until(s, script, ms = 60000) {
  for (let waited = 0; waited < ms; waited += 20) {
    const v = await s.run(script);
    if (v) return v;
    await sleep(20);
  }
  throw new Error('the start page did not appear');
}

const driver = await startDriver();
try {
  // The sample document as the host stores it.
  let s = await newSession(driver, binary);
  await until(s, `return document.querySelector('.welcome-actions .btn.ghost') !== null`);
  await s.run(`document.querySelector('.welcome-actions .btn.ghost').click()`);
  for (let i = 0; i < 100 && !existsSync(dataFile); i++) await sleep(100);
  await sleep(500);
  await s.end();
  const sample = readFileSync(dataFile, 'utf8');

  const wall = [];
  const page = [];
  for (let i = 0; i < RUNS; i++) {
    writeFileSync(dataFile, sample);
    const t0 = performance.now();
    s = await newSession(driver, binary);
    page.push(await until(s, READY));
    wall.push(performance.now() - t0);
    await s.end();
  }
  const fmt = (xs) => `median ${median(xs).toFixed(0)} ms (min ${Math.min(...xs).toFixed(0)}, max ${Math.max(...xs).toFixed(0)}, ${xs.length} runs)`;
  console.log(`host window: new window → interactive start page with the sample stored: ${fmt(wall)}`);
  console.log(`host window: page navigation start → interactive start page: ${fmt(page)}`);
} finally {
  driver.process.kill('SIGTERM');
}
