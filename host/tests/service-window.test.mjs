// The service address chosen at run time, in the real window: a per-user configuration file
// and the command line point the interface at a service on a free port (over https too, when the
// test may give the system trust store a test authority), and an unencrypted address elsewhere
// keeps the host from starting.
// Usage: node service-window.test.mjs HOST-BINARY SERVICE-BINARY   (run by service-window-test.sh,
// which provides the display, the D-Bus session, a throw-away HOME and, for https, the test
// authority in a private mount namespace).
import assert from 'node:assert/strict';
import { execFile, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { newSession, sleep, startDriver, step, waitFor } from './webdriver.mjs';

const [binary, serviceBinary] = process.argv.slice(2);
const work = process.env.KESTREL_TEST_WORK;
const tls = process.env.KESTREL_TEST_TLS ? JSON.parse(process.env.KESTREL_TEST_TLS) : null;
const dataDir = join(process.env.XDG_DATA_HOME, 'ch.kestrel.desktop');
const dataFile = join(dataDir, 'orlan-data.json');
const configFile = join(process.env.XDG_CONFIG_HOME, 'kestrel', 'kestrel.conf');
const execFileAsync = promisify(execFile);
const services = [];
/** Starts a service on a free loopback port and answers the address it prints. */
async function startService(name, extra = []) {
  const child = spawn(serviceBinary, ['--listen', '127.0.0.1:0', '--data-dir', join(work, name), ...extra], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  services.push(child);
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  let address = '';
  await waitFor(`the service ${name}`, () => {
    address = /listening on (https?:\/\/127\.0\.0\.1:\d+)/.exec(output)?.[1] ?? '';
    if (!address && child.exitCode !== null) throw new Error(`the service ended at start:\n${output}`);
    return address !== '';
  });
  return address;
}

/** What a fetch from the page to `url` meets: the answer, or the failure and any policy violation. */
const fetchFromPage = (s, url) =>
  s.runAsync(
    `const [url, done] = arguments;
    const violations = [];
    document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
    fetch(url).then((r) => r.json()).then((body) => done({ ok: true, body }),
      (e) => setTimeout(() => done({ ok: false, error: String(e), violations }), 300));`,
    url,
  );

const mounted = (s) => waitFor('the interface to mount', () => s.run(`return document.getElementById('root')?.childElementCount > 0`));

function runHost(args, env) {
  return spawnSync(binary, args, { env: { ...process.env, ...env }, encoding: 'utf8', timeout: 30000 });
}

const driver = await startDriver();
try {
  const plain = await startService('plain');
  const port = Number(new URL(plain).port);

  await step('a per-user configuration file sets the address the interface uses', async () => {
    mkdirSync(join(process.env.XDG_CONFIG_HOME, 'kestrel'), { recursive: true });
    writeFileSync(configFile, `# Dienst der Firma\n\nservice-url = ${plain}/\n`);
    // A document whose device state still names another address: the interface replaces it.
    mkdirSync(dataDir, { recursive: true, mode: 0o700 });
    const stored = JSON.stringify({ device: { storage: 'local', apiUrl: 'https://stale.example.ch' } });
    writeFileSync(dataFile, stored, { mode: 0o600 });

    const s = await newSession(driver, binary);
    await s.setTimeouts({ script: 20000 });
    await mounted(s);
    const given = await s.run(`const before = window.kestrelService.url;
      try { window.kestrelService = { url: 'https://elsewhere.example' }; } catch {}
      try { window.kestrelService.url = 'https://elsewhere.example'; } catch {}
      return { before, after: window.kestrelService.url };`);
    assert.deepEqual(given, { before: plain, after: plain }, 'the address reaches the page without its "/" and stays fixed');
    // The interface saves the document it loaded shortly after start, with the device state.
    await waitFor("the interface's first save", () => readFileSync(dataFile, 'utf8') !== stored);
    const saved = JSON.parse(readFileSync(dataFile, 'utf8'));
    assert.equal(saved.device.apiUrl, plain);

    const reached = await fetchFromPage(s, `${plain}/`);
    assert.deepEqual(reached, { ok: true, body: { service: 'kestrel' } });
    // Only the chosen service: the built-in address is no longer one the page may reach.
    const other = `http://127.0.0.1:${port === 47821 ? 47822 : 47821}/`;
    const blocked = await fetchFromPage(s, other);
    assert.equal(blocked.ok, false);
    assert.ok(blocked.violations.includes('connect-src'), JSON.stringify(blocked));
    await s.end();
  });

  if (tls) {
    const secure = await startService('secure', ['--tls-cert', tls.cert, '--tls-key', tls.key]);
    const untrusted = await startService('untrusted', ['--tls-cert', tls.untrustedCert, '--tls-key', tls.untrustedKey]);

    await step('over https the command line wins over the file, and the system trust store is asked', async () => {
      let s = await newSession(driver, binary, ['--service-url', `${secure}/kestrel/`]);
      await s.setTimeouts({ script: 20000 });
      await mounted(s);
      assert.equal(await s.run('return window.kestrelService.url'), `${secure}/kestrel`);
      assert.deepEqual(await fetchFromPage(s, `${secure}/`), { ok: true, body: { service: 'kestrel' } });
      await s.end();

      // A certificate no authority in the trust store vouches for is refused by the web view.
      s = await newSession(driver, binary, [`--service-url=${untrusted}`]);
      await s.setTimeouts({ script: 20000 });
      await mounted(s);
      const refused = await fetchFromPage(s, `${untrusted}/`);
      assert.equal(refused.ok, false, JSON.stringify(refused));
      assert.deepEqual(refused.violations, []);
      await s.end();
    });
  } else {
    console.log('- https: skipped, no private mount namespace for a test authority in the trust store');
  }

  await step('an unencrypted address elsewhere is refused with a message box and status 2', async () => {
    const host = spawn(binary, ['--service-url', 'http://example.ch'], { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    host.stderr.on('data', (d) => (stderr += d));
    const ended = new Promise((resolve) => host.once('exit', (code) => resolve(code)));
    // Polled rather than `search --sync`: a window of the previous step that closes while the
    // search walks the window tree makes xdotool fail with BadWindow.
    let box = '';
    await waitFor('the message box', async () => {
      const found = await execFileAsync('xdotool', ['search', '--onlyvisible', '--name', '^Kestrel$']).catch(() => null);
      box = found ? found.stdout.trim().split('\n')[0] : '';
      return box !== '';
    });
    await waitFor('the reason on stderr', () => stderr.includes('unverschlüsselt'));
    assert.match(stderr, /Die Dienstadresse „http:\/\/example\.ch“ \(Option --service-url\) ist unverschlüsselt/);
    assert.match(stderr, /Schlüssel und Tresore dürfen nicht unverschlüsselt übertragen werden/);
    if (process.env.KESTREL_WINDOW_SCREENSHOT) {
      await execFileAsync('import', ['-window', 'root', process.env.KESTREL_WINDOW_SCREENSHOT]);
    }
    await execFileAsync('xdotool', ['windowfocus', '--sync', box]);
    await execFileAsync('xdotool', ['key', 'Escape']);
    assert.equal(await ended, 2);
  });

  await step('without a display the refusal names the file and the line, and nothing is written', async () => {
    const dir = join(work, 'refused');
    const env = { DISPLAY: '', WAYLAND_DISPLAY: '', XDG_CONFIG_HOME: join(dir, 'config'), XDG_DATA_HOME: join(dir, 'data') };
    mkdirSync(join(dir, 'config', 'kestrel'), { recursive: true });
    const file = join(dir, 'config', 'kestrel', 'kestrel.conf');
    writeFileSync(file, 'service-url = https://kestrel.example.ch\nservice_adress = https://x.example.ch\n');
    let run = runHost([], env);
    assert.equal(run.status, 2, run.stderr);
    assert.equal(run.stderr, `Fehler beim Starten von Orlan: ${file}, Zeile 2: unbekannter Schlüssel „service_adress“ (bekannt ist nur „service-url“).\n`);

    writeFileSync(file, 'service-url = http://10.0.0.7:47821\n');
    run = runHost([], env);
    assert.equal(run.status, 2, run.stderr);
    assert.match(run.stderr, new RegExp(`„http://10\\.0\\.0\\.7:47821“ \\(${file}, Zeile 1\\) ist unverschlüsselt`));
    assert.equal(existsSync(join(dir, 'data')), false);

    run = runHost(['--help'], env);
    assert.equal(run.status, 0);
    assert.match(run.stdout, /--service-url ADRESSE/);
  });
  console.log('service window test passed');
} finally {
  driver.process.kill('SIGTERM');
  for (const child of services) child.kill('SIGTERM');
}
