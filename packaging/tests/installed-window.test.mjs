// The unpacked desktop host in a real window (Xvfb) against the unpacked service, with the
// service address from the per-user configuration file.
// Usage: node installed-window.test.mjs HOST-BINARY SERVICE-URL WM-CLASS
// (run by package-test.sh, which provides the display, the D-Bus session, a throw-away HOME and
// the configuration file).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { newSession, sleep, startDriver, step, waitFor } from '../../host/tests/webdriver.mjs';

const [binary, serviceUrl, wmClass] = process.argv.slice(2);
const driver = await startDriver();
try {
  const s = await newSession(driver, binary);
  await s.setTimeouts({ script: 20000 });

  await step('the window opens with the embedded interface', async () => {
    await waitFor('the interface to mount', () =>
      s.run(`return document.getElementById('root')?.childElementCount > 0`),
    );
    assert.equal(await s.run('return location.href'), 'kestrel://app/index.html');
  });

  await step('the window carries the desktop entry\'s StartupWMClass', async () => {
    const windows = execFileSync('xdotool', ['search', '--classname', `^${wmClass.replace(/\./g, '\\.')}$`], {
      encoding: 'utf8',
    });
    assert.ok(windows.trim().length > 0, `no window of class ${wmClass}`);
  });

  await step('the interface is given the address from the configuration file', async () => {
    assert.equal(await s.run('return window.kestrelService?.url'), serviceUrl);
  });

  await step('the page reaches the configured service and nothing else', async () => {
    const seen = await s.runAsync(
      `const [url, done] = arguments;
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.blockedURI));
      const other = url.replace(/:(\\d+)$/, (_, p) => ':' + (Number(p) === 65535 ? 1 : Number(p) + 1));
      Promise.all([
        fetch(url + '/me').then((r) => r.status, (e) => 'failed: ' + e),
        fetch(other + '/me').then((r) => r.status, () => 'refused'),
      ]).then(([me, elsewhere]) => setTimeout(() => done({ me, elsewhere, violations, other }), 300));`,
      serviceUrl,
    );
    assert.equal(seen.me, 401, JSON.stringify(seen));
    assert.equal(seen.elsewhere, 'refused');
    assert.ok(seen.violations.some((u) => u.startsWith(seen.other)), JSON.stringify(seen));
    assert.ok(!seen.violations.some((u) => u.startsWith(serviceUrl)), JSON.stringify(seen));
  });

  if (process.env.KESTREL_PACKAGE_SCREENSHOT) {
    const r = await fetch(`${driver.base}/session/${s.id}/screenshot`);
    writeFileSync(process.env.KESTREL_PACKAGE_SCREENSHOT, Buffer.from((await r.json()).value, 'base64'));
  }
  await s.end();
} finally {
  driver.process.kill('SIGTERM');
}
