// A minimal W3C WebDriver client for driving the real host through Debian's
// WebKitWebDriver: the host runs with --automation and WebKitWebDriver starts
// it from the capabilities' webkitgtk:browserOptions.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:net';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Runs one named step of a window test, printing its name and "ok" when it passes. */
export async function step(name, body) {
  process.stdout.write(`- ${name} … `);
  await body();
  process.stdout.write('ok\n');
}

/** Polls `check` every 100 ms until it answers true; fails after `ms` milliseconds. */
export async function waitFor(what, check, ms = 30000) {
  for (let waited = 0; waited < ms; waited += 100) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Every running process as { pid, ppid, session, state, name }; those that end while being read are left out.
function processTable() {
  const table = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const [state, ppid, , session] = stat.slice(close + 2).split(' ');
      table.push({ pid: Number(entry), ppid: Number(ppid), session: Number(session), state, name: stat.slice(stat.indexOf('(') + 1, close) });
    } catch {
      /* ended meanwhile */
    }
  }
  return table;
}

// `pid` and every process below it (a host and its WebKit processes).
export function descendants(pid) {
  const table = processTable();
  const out = [pid];
  for (let i = 0; i < out.length; i++) for (const p of table) if (p.ppid === out[i]) out.push(p.pid);
  return out;
}

// RSS and PSS in MB of `pid` and every process below it, with each process's PSS share.
export function memoryOf(pid) {
  let rss = 0, pss = 0;
  const parts = [];
  for (const p of descendants(pid)) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      const kb = Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
      pss += kb;
      parts.push(`${readFileSync(`/proc/${p}/comm`, 'utf8').trim()} ${(kb / 1024).toFixed(0)}`);
    } catch {
      /* ended meanwhile */
    }
  }
  return { rssMB: rss / 1024, pssMB: pss / 1024, parts: parts.join(', ') };
}

// The processes of the driver's session that still run (zombies have ended): the driver, the hosts
// it started and their WebKit processes, also those whose parent has already gone.
const sessionProcesses = (sid) => processTable().filter((p) => p.session === sid && p.state !== 'Z');

// `output`: a file descriptor for the driver's stdout and stderr, which the host and its web
// process inherit (with --automation the page's console goes there too); the test's own by default.
// The driver leads a session of its own, so everything it starts can be waited for at the end.
export async function startDriver({ output = 'inherit' } = {}) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', output, output], detached: true });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok) return { base, process: driver };
    } catch {
      /* not up yet */
    }
    await sleep(100);
  }
  await stopDriver({ process: driver });
  throw new Error('WebKitWebDriver did not start');
}

// Ends the driver and waits until it and every process it started (hosts, WebKit's web and network
// processes) have ended, so that nothing writes into the test's folders any more; those still
// running after `ms` are named in the error.
export async function stopDriver(driver, ms = 30000) {
  const sid = driver.process.pid;
  if (driver.process.exitCode === null && driver.process.signalCode === null) {
    const exited = new Promise((resolve) => driver.process.once('exit', resolve));
    driver.process.kill('SIGTERM');
    await exited;
  }
  for (let waited = 0; sessionProcesses(sid).length > 0; waited += 100) {
    if (waited >= ms) {
      const left = sessionProcesses(sid).map((p) => `${p.pid} ${p.name}`).join(', ');
      throw new Error(`still running ${ms / 1000} s after WebKitWebDriver ended: ${left}`);
    }
    await sleep(100);
  }
}

async function call(method, url, body) {
  const r = await fetch(url, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await r.json();
  if (!r.ok) throw new Error(`${method} ${url}: ${JSON.stringify(json.value)}`);
  return json.value;
}

export async function newSession(driver, binary, extraArgs = []) {
  const value = await call('POST', `${driver.base}/session`, {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...extraArgs] } },
    },
  });
  const url = `${driver.base}/session/${value.sessionId}`;
  return {
    id: value.sessionId,
    // Runs `script` (a function body) in the page and answers its value.
    run: (script, ...args) => call('POST', `${url}/execute/sync`, { script, args }),
    // Runs `script` in the page; the script calls arguments[arguments.length - 1] with the result.
    runAsync: (script, ...args) => call('POST', `${url}/execute/async`, { script, args }),
    // Sends one command over the page channel: { ok, value } or { ok: false, error }.
    command: (command, args) =>
      call('POST', `${url}/execute/async`, {
        script: `const done = arguments[2];
          window.webkit.messageHandlers.kestrel.postMessage({ command: arguments[0], args: arguments[1] })
            .then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: String(e && e.message) }));`,
        args: [command, args],
      }),
    setTimeouts: (t) => call('POST', `${url}/timeouts`, t),
    end: () => call('DELETE', url).catch(() => null),
  };
}
