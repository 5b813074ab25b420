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
import { newSession, startDriver, step, waitFor } from './webdriver.mjs';

const binary = process.argv[2];
const here = dirname(fileURLToPath(import.meta.url));
// Debian's python3 carries the GObject bindings the stand-in service needs.
const service = spawn('/usr/bin/python3', [join(here, 'notification-service.py')], { stdio: ['ignore', 'pipe', 'inherit'] });
const shown = [];
let ready = false;
createInterface({ input: service.stdout }).on('line', (line) => {
  if (line === 'ready') ready = true;
  else shown.push(JSON.parse(line));
});

// WebKit asks the service for its capabilities once per host process and gives up on
// notifications for that process when the answer comes late ("Failed to get capabilities from
// notification server: Timeout was reached"), which a busy machine can cause; a fresh host then
// tries again.
const ATTEMPTS = 3;

/** Shows the notification in a new host window: 'shown', or why not. */
async function showInNewWindow(driver, title, body) {
  const s = await newSession(driver, binary);
  try {
    await s.setTimeouts({ script: 20000 });
    await waitFor('the interface to mount', () => s.run(`return document.getElementById('root')?.childElementCount > 0`));
    const permission = await s.run(`return typeof Notification === 'undefined' ? 'missing' : Notification.permission`);
    assert.equal(permission, 'granted', 'the interface may show system notifications without being asked');
    // The page keeps the notification until it has been shown, as the checker's would be.
    return await s.runAsync(
      `const done = arguments[2];
      try {
        const shown = new Notification(arguments[0], { body: arguments[1] });
        window.kestrelTestNotification = shown;
        shown.onshow = () => done('shown');
        shown.onerror = () => done('error');
        setTimeout(() => done('neither shown nor refused'), 10000);
      } catch (e) {
        done(String(e));
      }`,
      title,
      body,
    );
  } finally {
    await s.end();
  }
}

let driver;
try {
  await waitFor('the stand-in notification service', () => ready, 15000);
  driver = await startDriver();

  await step('a price alert reaches the desktop notification service with its title and message', async () => {
    const message = 'Nestlé: Kurs steigt über 120 (jetzt 121.35)';
    let outcome = '';
    for (let attempt = 1; attempt <= ATTEMPTS && outcome !== 'shown'; attempt++) {
      outcome = await showInNewWindow(driver, 'Preisalarm', message);
      if (outcome !== 'shown') process.stdout.write(`(attempt ${attempt}: ${outcome}) `);
    }
    assert.equal(outcome, 'shown');
    await waitFor('the Notify call', () => shown.length > 0, 15000);
    assert.equal(shown.length, 1);
    assert.equal(shown[0].summary, 'Preisalarm');
    assert.equal(shown[0].body, message);
  });
} finally {
  driver?.process.kill('SIGTERM');
  service.kill('SIGTERM');
}
