// Drives the real interface inside the real host window (Xvfb) through WebKitWebDriver: the window
// controls, the edge zones and drag regions with the real X pointer (xdotool), the close button
// sending a change made just before it, and a booking confirmed with Enter surviving a kill.
// Usage: node shell-window.test.mjs HOST-BINARY   (run by shell-window-test.sh)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { newSession, sleep, startDriver, step, stopDriver, waitFor } from './webdriver.mjs';

const binary = process.argv[2];
const dataDir = join(process.env.XDG_DATA_HOME, 'ch.kestrel.desktop');
const dataFile = join(dataDir, 'orlan-data.json');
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

const xdo = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

// Element helpers for one session.
function elements(driver, s) {
  const url = `${driver.base}/session/${s.id}`;
  const find = async (css) => Object.values(await call('POST', `${url}/element`, { using: 'css selector', value: css }))[0];
  return {
    click: async (css) => call('POST', `${url}/element/${await find(css)}/click`, {}),
    type: async (css, text) => call('POST', `${url}/element/${await find(css)}/value`, { text }),
    has: (css) => s.run(`return document.querySelector(arguments[0]) !== null`, css),
  };
}

// The host of the newest session: WebKitWebDriver's latest child.
const hostPidOf = (driver) => readFileSync(`/proc/${driver.process.pid}/task/${driver.process.pid}/children`, 'utf8').trim().split(/\s+/).at(-1);
const ended = (pid) => !existsSync(`/proc/${pid}`) || readFileSync(`/proc/${pid}/stat`, 'utf8').split(' ')[2] === 'Z';

const driver = await startDriver();
try {
  await step('a booking confirmed with Enter is in the data file when the host is killed 100 ms later', async () => {
    const next = await newSession(driver, binary);
    const ui = elements(driver, next);
    const pid = hostPidOf(driver);
    await waitFor('the welcome screen', () => ui.has('.welcome-actions'));
    await ui.click('.welcome-actions .btn.ghost');
    await waitFor('the shell', () => ui.has('aside.sidebar'));
    await next.run(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 'n', ctrlKey: true, bubbles: true }))`);
    await waitFor('the booking editor', () => ui.has('form[data-editor="tx"] .hh-amount-input'));
    await ui.type('form[data-editor="tx"] input[placeholder="z.B. Migros"]', 'Kiosk vor dem Absturz');
    await ui.type('form[data-editor="tx"] .hh-amount-input', '17.35\uE007');
    // Well inside the 300 ms a debounced save would still wait.
    await sleep(100);
    process.kill(Number(pid), 'SIGKILL');
    await waitFor('the host to end', () => ended(pid));
    const saved = JSON.parse(readFileSync(dataFile, 'utf8'));
    const booking = saved.transactions.find((t) => t.payee === 'Kiosk vor dem Absturz');
    assert.ok(booking, 'the confirmed booking was written');
    assert.equal(booking.amount, 17.35);
    await next.end();
    // The runs below start from the welcome screen again.
    rmSync(dataDir, { recursive: true, force: true });
  });

  const s = await newSession(driver, binary);
  const { click, type, has } = elements(driver, s);
  const hostPid = hostPidOf(driver);

  await step('the welcome screen shows the window controls across the whole width', async () => {
    await waitFor('the welcome screen', () => has('.welcome-actions'));
    assert.equal(await has('.window-strip.bare .window-buttons'), true);
    assert.equal(await s.run(`return document.querySelectorAll('.window-button').length`), 3);
    await click('.welcome-actions .btn.ghost');
    await waitFor('the shell', () => has('aside.sidebar'));
    assert.equal(await has('.window-strip.bare'), false);
  });

  // The real pointer: the page sees an ordinary press and asks the host to resize or move the
  // window, which then follows the pointer until it is released.
  const windowId = xdo('search', '--sync', '--onlyvisible', '--pid', hostPid).split('\n')[0];
  const geometry = () => {
    const out = xdo('getwindowgeometry', '--shell', windowId);
    const v = Object.fromEntries(out.split('\n').map((l) => l.split('=')));
    return { x: Number(v.X), y: Number(v.Y), width: Number(v.WIDTH), height: Number(v.HEIGHT) };
  };
  // The commands the page has sent and the host has answered, in order.
  await s.run(`window.__answered = [];
    const handler = window.webkit.messageHandlers.kestrel;
    const post = handler.postMessage.bind(handler);
    handler.postMessage = (m) => {
      const reply = post(m);
      reply.then(() => window.__answered.push(m.command), () => {});
      return reply;
    };`);
  const answered = () => s.run('return window.__answered');
  // Presses on the page, waits until the host has taken up the drag the page asked for (so the
  // moves after it are the window's), moves, and releases.
  const pull = async (fromX, fromY, dx, dy, command) => {
    xdo('mousemove', '--sync', String(fromX), String(fromY));
    const before = (await answered()).length;
    xdo('mousedown', '1');
    await waitFor(`the page to ask for ${command}`, async () => (await answered()).slice(before).includes(command));
    for (let i = 1; i <= 5; i++) {
      xdo('mousemove', '--sync', String(fromX + (dx * i) / 5), String(fromY + (dy * i) / 5));
    }
    xdo('mouseup', '1');
  };

  await step('the bottom-right edge zone resizes the frameless window', async () => {
    const before = geometry();
    await pull(before.x + before.width - 2, before.y + before.height - 2, 120, 80, 'window_start_resize');
    await waitFor('the new size', async () => geometry().width > before.width);
    const after = geometry();
    assert.ok(after.width >= before.width + 60, JSON.stringify({ before, after }));
    assert.ok(after.height >= before.height + 40, JSON.stringify({ before, after }));
  });

  await step('the sidebar moves the window', async () => {
    const before = geometry();
    const word = await s.run(`const r = document.querySelector('.wordmark').getBoundingClientRect(); return { x: r.x + 10, y: r.y + 5 };`);
    await pull(before.x + Math.round(word.x), before.y + Math.round(word.y), -60, 40, 'window_start_drag');
    await waitFor('the new position', async () => geometry().x !== before.x || geometry().y !== before.y);
  });

  // Without a window manager on the test display nothing maximises; the button follows what the host reports.
  await step('the maximise button follows the size changes the host announces', async () => {
    await s.run(`window.dispatchEvent(new CustomEvent('kestrel:resized', { detail: { maximized: true } }))`);
    await waitFor('the restore icon', () => has('.window-button[data-maximized="true"]'));
    await s.run(`window.dispatchEvent(new CustomEvent('kestrel:resized', { detail: { maximized: false } }))`);
    await waitFor('the maximise icon', () => has('.window-button[data-maximized="false"]'));
    assert.equal(await s.run(`return document.querySelectorAll('.window-edge').length`), 8);
  });

  await step('the close button sends a change made less than 300 ms before it', async () => {
    await click('button.nav-item[data-page="settings"]');
    await waitFor('the settings page', () => has('[data-testid="user-name"]'));
    await type('[data-testid="user-name"]', 'Zoë');
    await click('.window-buttons .window-button.close');
    await waitFor('the host to end', () => ended(hostPid));
    const saved = JSON.parse(readFileSync(dataFile, 'utf8'));
    assert.equal(saved.settings.userName, 'Zoë');
    assert.equal(saved.accounts.length, 5);
  });
  await s.end();

  console.log('shell window test passed');
} finally {
  // The checks' outcome stands; what is left running is named here and ended by the script around.
  await stopDriver(driver).catch((e) => console.error(e.message));
}
