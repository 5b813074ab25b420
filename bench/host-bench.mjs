// The figures of bench/host-bench.sh (see there).
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { memoryOf, startDriver, stopDriver, newSession } from '../host/tests/webdriver.mjs';

const [host, blank, part = 'all'] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Starts `binary` and resolves with the child and its start-to-first-paint time in ms.
function startTimed(binary, args) {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(new Error(`${binary}: no paint`)); }, 60000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/first-paint-monotonic-ns (\d+)/);
      if (m) {
        clearTimeout(timer);
        resolve({ child, ms: Number(BigInt(m[1]) - t0) / 1e6 });
      }
    });
  });
}

async function stop(child) {
  const gone = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  await gone;
}


// --- start-up -------------------------------------------------------------
if (part === 'all' || part === 'startup') {
const runs = 5;
const hostTimes = [], blankTimes = [];
await stop((await startTimed(host, ['--report-first-paint'])).child); // warm the caches once
let blankMem;
for (let i = 0; i < runs; i++) {
  const b = await startTimed(blank, []);
  blankTimes.push(b.ms);
  if (i === runs - 1) {
    await sleep(3000);
    blankMem = memoryOf(b.child.pid);
  }
  await stop(b.child);
  const h = await startTimed(host, ['--report-first-paint']);
  hostTimes.push(h.ms);
  if (i === runs - 1) {
    await sleep(3000);
    const mem = memoryOf(h.child.pid);
    console.log(`memory with the interface loaded (${mem.parts}): RSS ${mem.rssMB.toFixed(1)} MB, PSS ${mem.pssMB.toFixed(1)} MB (goal ≤ 200 MB); minimal WebKitGTK window: RSS ${blankMem.rssMB.toFixed(1)} MB, PSS ${blankMem.pssMB.toFixed(1)} MB`);
  }
  await stop(h.child);
}
console.log(`start to first paint, median of ${runs}: host ${median(hostTimes).toFixed(0)} ms, minimal WebKitGTK window ${median(blankTimes).toFixed(0)} ms, ratio ${(median(hostTimes) / median(blankTimes)).toFixed(2)} (goal ≤ 1.20)`);
}

// --- commands end to end ------------------------------------------------------
if (part === 'all' || part === 'commands') {
const driver = await startDriver();
try {
  const s = await newSession(driver, host);
  await s.setTimeouts({ script: 600000 });
  const figures = await s.runAsync(`const done = arguments[0];
    const call = (command, args) => window.webkit.messageHandlers.kestrel.postMessage({ command, args });
    (async () => {
      const doc = JSON.stringify({ transactions: Array.from({ length: 60000 }, (_, i) => ({ id: crypto.randomUUID(), date: '2026-12-13', amount: i * 1.05, note: 'Einkauf Migros Zürich ' + i })) });
      const data = doc.length >= 14e6 ? doc.slice(0, 14e6) : doc + ' '.repeat(14e6 - doc.length);
      const save = [];
      for (let i = 0; i < 3; i++) { const t = performance.now(); await call('save_state', { data }); save.push(performance.now() - t); }
      const where = await call('data_location', {});
      const path = where.replace(/orlan-data\\.json$/, 'orlan-data.before-cloud-' + Date.now() + '.json');
      const bytes = Uint8Array.from({ length: 5 * 1024 * 1024 }, (_, i) => (i * 31) & 255);
      // As the interface's bridge sends them: base64 text, the platform's encoder where it has one.
      const base64 = (b) => {
        if (b.toBase64) return b.toBase64();
        let out = '';
        for (let i = 0; i < b.length; i += 24576) out += btoa(String.fromCharCode.apply(null, b.subarray(i, i + 24576)));
        return out;
      };
      const write = [];
      for (let i = 0; i < 3; i++) { const t = performance.now(); await call('write_binary_file', { path, data: base64(bytes) }); write.push(performance.now() - t); }
      const m = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
      done({ save: m(save), write: m(write), size: data.length });
    })().catch((e) => done({ error: String(e) }));`);
  if (figures.error) throw new Error(figures.error);
  console.log(`save_state of ${(figures.size / 1e6).toFixed(0)} MB from the page, median of 3: ${figures.save.toFixed(0)} ms`);
  console.log(`write_binary_file of 5 MB from the page, median of 3: ${figures.write.toFixed(0)} ms (goal ≤ 300 ms)`);
  await s.end();
} finally {
  // The checks' outcome stands; what is left running is named here and ended by the script around.
  await stopDriver(driver).catch((e) => console.error(e.message));
}
}
