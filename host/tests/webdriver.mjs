// A minimal W3C WebDriver client for driving the real host through Debian's
// WebKitWebDriver: the host runs with --automation and WebKitWebDriver starts
// it from the capabilities' webkitgtk:browserOptions.
import { spawn } from 'node:child_process';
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

// `output`: a file descriptor for the driver's stdout and stderr, which the host and its web
// process inherit (with --automation the page's console goes there too); the test's own by default.
export async function startDriver({ output = 'inherit' } = {}) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', output, output] });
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
  driver.kill('SIGTERM');
  throw new Error('WebKitWebDriver did not start');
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
