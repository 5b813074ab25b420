// The memory figures of bench/host-bench.sh (see there): the minimal window's, the host's with the
// interface loaded and after every page of both editions, and over a session of MINUTES (0 skips it)
// in German and English. The window is not signed in, so no page needs the service.
// Usage: node host-memory.mjs HOST BLANK-WINDOW memory [MINUTES]
import { spawn } from 'node:child_process';
import { openSync, readFileSync } from 'node:fs';
import { memoryOf, newSession, sleep, startDriver, stopDriver, waitFor } from '../host/tests/webdriver.mjs';

const [host, blank, , minutesText = '30'] = process.argv.slice(2);
const minutes = Number(minutesText);

// The minimal WebKitGTK window's memory, for comparison.
async function blankWindowPss() {
  const child = spawn(blank, [], { stdio: ['ignore', 'pipe', 'ignore'] });
  await new Promise((resolve) => child.stdout.on('data', (d) => String(d).includes('first-paint') && resolve()));
  await sleep(3000);
  const mem = memoryOf(child.pid);
  const gone = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  await gone;
  return mem;
}

const blankMem = await blankWindowPss();
const driver = await startDriver({ output: openSync('/dev/null', 'w') });
try {
  const s = await newSession(driver, host);
  const hostPid = Number(readFileSync(`/proc/${driver.process.pid}/task/${driver.process.pid}/children`, 'utf8').trim().split(/\s+/)[0]);
  const has = (css) => s.run('return document.querySelector(arguments[0]) !== null', css);
  const click = (css) => s.run('document.querySelector(arguments[0]).click()', css);
  const settle = () =>
    s.runAsync(`const done = arguments[0];
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0)));`);

  // Shows `page` and waits until it has drawn its content.
  const visit = async (page) => {
    await click(`button.nav-item[data-page="${page}"]`);
    await waitFor(`the page ${page}`, () =>
      s.run(`const main = document.querySelector('main.content[data-page="${page}"]');
        return main !== null && main.textContent.trim().length > 0;`));
    await settle();
  };
  // Every page of both editions, the account and the settings included.
  const visitAll = async () => {
    let count = 0;
    for (const edition of [0, 1]) {
      await click(`.edition-tabs [role=tab]:nth-child(${edition + 1})`);
      await waitFor('the edition', () => has(`.edition-tabs [role=tab]:nth-child(${edition + 1})[aria-selected=true]`));
      const pages = await s.run(`return [...document.querySelectorAll('aside.sidebar button.nav-item[data-page]')].map((b) => b.dataset.page)`);
      for (const page of pages) {
        await visit(page);
        count++;
      }
    }
    return count;
  };
  // The language is changed as the user does, on the settings page; the interface then reloads.
  const chooseLanguage = async (code) => {
    await visit('settings');
    await s.run(`const select = document.querySelector('[data-testid="language"]');
      if (select.value === arguments[0]) return;
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, arguments[0]);
      select.dispatchEvent(new Event('change', { bubbles: true }));`, code);
    await waitFor(`the interface in ${code}`, () =>
      s.run('return document.documentElement.lang === arguments[0] && document.querySelector("aside.sidebar") !== null', code).catch(() => false));
    const label = await s.run(`return document.querySelector('button.nav-item[data-page="settings"]').textContent.trim()`);
    if ((code === 'de') !== (label === 'Einstellungen')) throw new Error(`the sidebar reads "${label}" in ${code}`);
  };
  const measure = async () => {
    await sleep(3000);
    return memoryOf(hostPid);
  };

  await waitFor('the welcome screen', () => has('.welcome-actions'));
  await click('.welcome-actions .btn.ghost');
  await waitFor('the shell', () => has('aside.sidebar'));
  const loaded = await measure();
  console.log(`minimal WebKitGTK window: PSS ${blankMem.pssMB.toFixed(1)} MB (${blankMem.parts})`);
  console.log(`interface loaded: PSS ${loaded.pssMB.toFixed(1)} MB (goal ≤ 200 MB; ${loaded.parts})`);

  const pages = await visitAll();
  const once = await measure();
  console.log(`after visiting every page of both editions once (${pages} pages): PSS ${once.pssMB.toFixed(1)} MB (goal ≤ 250 MB; ${once.parts})`);

  if (minutes > 0) {
    // Rounds of every page, the language switching between German and English before each.
    const samples = [];
    const start = Date.now();
    for (let round = 1; Date.now() - start < minutes * 60000; round++) {
      await chooseLanguage(round % 2 ? 'en' : 'de');
      await visitAll();
      const mem = await measure();
      const at = (Date.now() - start) / 60000;
      samples.push({ at, mb: mem.pssMB });
      console.log(`  round ${round} at ${at.toFixed(1)} min: PSS ${mem.pssMB.toFixed(1)} MB (${mem.parts})`);
    }
    // Least-squares slope over the second half, where caches have filled: a leak keeps rising.
    const late = samples.slice(Math.floor(samples.length / 2));
    const mx = late.reduce((a, p) => a + p.at, 0) / late.length;
    const my = late.reduce((a, p) => a + p.mb, 0) / late.length;
    const slope = late.length < 2 ? 0 : late.reduce((a, p) => a + (p.at - mx) * (p.mb - my), 0) / late.reduce((a, p) => a + (p.at - mx) ** 2, 0);
    const peak = Math.max(...samples.map((p) => p.mb));
    console.log(
      `session of ${minutes} min (${samples.length} rounds, German and English): PSS ${samples.at(-1).mb.toFixed(1)} MB at the end, ` +
        `peak ${peak.toFixed(1)} MB (goal ≤ 250 MB), slope over the second half ${slope.toFixed(2)} MB/min (goal: flat, |slope| ≤ 0.5 MB/min)`,
    );
  }
  await s.end();
} finally {
  await stopDriver(driver).catch((e) => console.error(e.message));
}
