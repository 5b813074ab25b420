// Shows a price alert's system notification from the real interface in the real host window
// (Xvfb) and reads it where the desktop would: a stand-in notification service on the private
// session bus (notification-service.py) records every Notify call. The page makes the same call
// the alert checker makes when an alert fires: the Notification interface with the title
// "Preisalarm" and the alert's message as body.
// Usage: node notification-window.test.mjs HOST-BINARY   (run by notification-window-test.sh)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDriver, newSession } from './webdriver.mjs';

const binary = process.argv[2];
const here = dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function step(name, body) {
  process.stdout.write(`- ${name} … `);
  await body();
  process.stdout.write('ok\n');
}

async function waitFor(what, check, ms = 30000) {
  for (let waited = 0; waited < ms; waited += 100) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Debian's python3 carries the GObject bindings the stand-in service needs.
const service = spawn('/usr/bin/python3', [join(here, 'notification-service.py')], { stdio: ['ignore', 'pipe', 'inherit'] });
const shown = [];
let ready = false;
createInterface({ input: service.stdout }).on('line', (line) => {
  if (line === 'ready') ready = true;
  else shown.push(JSON.parse(line));
});

let driver;
try {
  await waitFor('the stand-in notification service', () => ready, 15000);
  driver = await startDriver();
  const s = await newSession(driver, binary);
  await s.setTimeouts({ script: 20000 });
  await waitFor('the interface to mount', () => s.run(`return document.getElementById('root')?.childElementCount > 0`));

  await step('the interface may show system notifications without being asked', async () => {
    assert.equal(await s.run(`return typeof Notification === 'undefined' ? 'missing' : Notification.permission`), 'granted');
  });

  await step('a price alert reaches the desktop notification service with its title and message', async () => {
    const message = 'Nestlé: Kurs steigt über 120 (jetzt 121.35)';
    const error = await s.run(
      `try { new Notification(arguments[0], { body: arguments[1] }); return null; } catch (e) { return String(e); }`,
      'Preisalarm',
      message,
    );
    assert.equal(error, null);
    await waitFor('the Notify call', () => shown.length > 0, 15000);
    assert.equal(shown.length, 1);
    assert.equal(shown[0].summary, 'Preisalarm');
    assert.equal(shown[0].body, message);
  });
  await s.end();
} finally {
  driver?.process.kill('SIGTERM');
  service.kill('SIGTERM');
}
