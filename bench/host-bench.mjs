// The figures of bench/host-bench.sh (see there).
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { descendants, memoryOf, newSession, startDriver, stopDriver } from '../host/tests/webdriver.mjs';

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


// CPU time in ms used so far by the host (and every other process under `pid` that is not a web
// process) and by its WebKit web processes.
function cpuOf(pid) {
  const tick = 1000 / 100; // USER_HZ
  const out = { host: 0, web: 0 };
  for (const p of descendants(pid)) {
    if (p === pid) continue;
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ms = (Number(f[11]) + Number(f[12])) * tick;
      if (readFileSync(`/proc/${p}/comm`, 'utf8').startsWith('WebKitWebProces')) out.web += ms;
      else out.host += ms;
    } catch { /* gone */ }
  }
  return out;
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
  // The texts are made once in the page; each command is then timed from the page, and the CPU
  // time of the host and its WebKit processes is read around it: on a busy machine the CPU time
  // is the better guess of the time on an idle one.
  const prepared = await s.runAsync(`const done = arguments[0];
    const call = (command, args) => window.webkit.messageHandlers.kestrel.postMessage({ command, args });
    (async () => {
      const doc = JSON.stringify({ transactions: Array.from({ length: 60000 }, (_, i) => ({ id: crypto.randomUUID(), date: '2026-12-13', amount: i * 1.05, note: 'Einkauf Migros Zürich ' + i })) });
      window.benchDoc = doc.length >= 14e6 ? doc.slice(0, 14e6) : doc + ' '.repeat(14e6 - doc.length);
      const where = await call('data_location', {});
      window.benchPath = where.replace(/orlan-data\\.json$/, 'orlan-data.before-cloud-' + Date.now() + '.json');
      const bytes = Uint8Array.from({ length: 5 * 1024 * 1024 }, (_, i) => (i * 31) & 255);
      // As the interface's bridge sends them: base64 text, the platform's encoder where it has one.
      const base64 = (b) => {
        if (b.toBase64) return b.toBase64();
        let out = '';
        for (let i = 0; i < b.length; i += 24576) out += btoa(String.fromCharCode.apply(null, b.subarray(i, i + 24576)));
        return out;
      };
      window.benchBase64 = base64(bytes);
      done({ size: window.benchDoc.length });
    })().catch((e) => done({ error: String(e) }));`);
  if (prepared.error) throw new Error(prepared.error);
  const timed = async (command, args) => {
    const runs = [];
    for (let i = 0; i < 9; i++) {
      const before = cpuOf(driver.process.pid);
      const ms = await s.runAsync(`const done = arguments[0];
        const t = performance.now();
        window.webkit.messageHandlers.kestrel.postMessage({ command: '${command}', args: ${args} })
          .then(() => done(performance.now() - t), (e) => done(String(e && e.message)));`);
      if (typeof ms !== 'number') throw new Error(`${command}: ${ms}`);
      const after = cpuOf(driver.process.pid);
      runs.push({ ms, host: after.host - before.host, web: after.web - before.web });
    }
    const pick = (k) => median(runs.map((r) => r[k]));
    return `${pick('ms').toFixed(0)} ms (CPU: host ${pick('host').toFixed(0)} ms, web process ${pick('web').toFixed(0)} ms)`;
  };
  // The interface posts its document to kestrel://app/save-state; the channel command is timed beside it.
  const posted = [];
  for (let i = 0; i < 9; i++) {
    const before = cpuOf(driver.process.pid);
    const ms = await s.runAsync(`const done = arguments[0];
      const t = performance.now();
      fetch('kestrel://app/save-state?page=bench&seq=' + (${i} + 1), { method: 'POST', body: window.benchDoc })
        .then(async (r) => (r.ok ? done(performance.now() - t) : done(await r.text())), (e) => done(String(e)));`);
    if (typeof ms !== 'number') throw new Error(`save-state: ${ms}`);
    const after = cpuOf(driver.process.pid);
    posted.push({ ms, host: after.host - before.host, web: after.web - before.web });
  }
  const pick = (k) => median(posted.map((r) => r[k]));
  const save = await timed('save_state', '{ data: window.benchDoc }');
  console.log(`save of ${(prepared.size / 1e6).toFixed(0)} MB from the page as the interface sends it (request body), median of 9: ${pick('ms').toFixed(0)} ms (CPU: host ${pick('host').toFixed(0)} ms, web process ${pick('web').toFixed(0)} ms) (goal ≤ 150 ms)`);
  const write = await timed('write_binary_file', '{ path: window.benchPath, data: window.benchBase64 }');
  console.log(`  the same as a save_state channel message, median of 9: ${save}`);
  console.log(`write_binary_file of 5 MB from the page, median of 9: ${write} (goal ≤ 300 ms)`);
  await s.end();
} finally {
  // The checks' outcome stands; what is left running is named here and ended by the script around.
  await stopDriver(driver).catch((e) => console.error(e.message));
}
}
