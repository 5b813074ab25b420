// Signs the real host window in against the real service and turns on cloud storage, with a real
// gnome-keyring behind the host's secret commands; then meets a newer version saved by a second
// device, and finally checks that no secret reached the disk or the console.
// Usage: node cloud-window.test.mjs HOST-BINARY SERVICE-BINARY   (run by cloud-window-test.sh)
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { pbkdf2Sync } from 'node:crypto';
import { closeSync, existsSync, mkdirSync, openSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';
import { newSession, sleep, startDriver, step, stopDriver } from './webdriver.mjs';

const [binary, serviceBinary] = process.argv.slice(2);
const work = process.env.KESTREL_TEST_WORK;
const dataDir = join(process.env.XDG_DATA_HOME, 'ch.kestrel.desktop');
const dataFile = join(dataDir, 'orlan-data.json');
const serviceDir = join(work, 'service');
const outbox = join(serviceDir, 'outbox');
const consoleFile = join(work, 'console.log');
// The address built into the interface: the window talks to no other.
const SERVICE_PORT = 47821;
const SERVICE = `http://127.0.0.1:${SERVICE_PORT}`;
const EMAIL = `lea.${Date.now()}@example.ch`;
const PASSWORD = 'Bärenstarker Satz, den nur Lea kennt';
const PROBE = `console-probe-${process.pid}`;
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

let describe = async () => '';

async function waitFor(what, check, ms = 30000) {
  for (let waited = 0; waited < ms; waited += 200) {
    if (await check()) return;
    await sleep(200);
  }
  throw new Error(`timed out waiting for ${what}${await describe().catch(() => '')}`);
}

const readJson = (path) => {
  try {
    return JSON.parse(readFileSync(path, 'utf8'));
  } catch {
    return null;
  }
};

/**
 * Whether nothing listens on the port. Asked by connecting, not by binding: the service binds with
 * SO_REUSEPORT, so a second one would share the port with a running one rather than fail, while
 * the connections a stopped one leaves in TIME-WAIT would refuse a probing bind for a minute.
 */
async function nobodyListens(port) {
  return new Promise((resolve) => {
    const probe = connect(port, '127.0.0.1');
    probe.once('connect', () => {
      probe.destroy();
      resolve(false);
    });
    probe.once('error', () => resolve(true));
  });
}

async function startService() {
  // Another run's service may still be ending: give it a minute before giving up.
  await waitFor(`127.0.0.1:${SERVICE_PORT} to be free`, () => nobodyListens(SERVICE_PORT), 60000).catch(() => {
    throw new Error(`127.0.0.1:${SERVICE_PORT} is taken: stop whatever listens there (another service or test run) and try again`);
  });
  mkdirSync(serviceDir, { recursive: true });
  const log = openSync(join(work, 'service.log'), 'w');
  const child = spawn(serviceBinary, ['--listen', `127.0.0.1:${SERVICE_PORT}`, '--data-dir', serviceDir], {
    stdio: ['ignore', log, log],
  });
  closeSync(log);
  let exited = false;
  child.once('exit', () => (exited = true));
  await waitFor('the service', async () => {
    if (exited) throw new Error(`the service ended at start:\n${readFileSync(join(work, 'service.log'), 'utf8')}`);
    return fetch(`${SERVICE}/`).then((r) => r.ok, () => false);
  });
  return child;
}

/** Waits for a code mail to the address that was not in the outbox before, and answers its code. */
async function newCode(seen) {
  let code = '';
  await waitFor('the code mail', () => {
    const names = existsSync(outbox) ? readdirSync(outbox).sort().reverse() : [];
    for (const name of names.filter((n) => !seen.has(n))) {
      const text = readFileSync(join(outbox, name), 'utf8');
      if (!text.startsWith(`To: ${EMAIL}\n`)) continue;
      code = /^(\d{6})$/m.exec(text)?.[1] ?? '';
      if (code) return true;
    }
    return false;
  });
  return code;
}
const outboxNames = () => new Set(existsSync(outbox) ? readdirSync(outbox) : []);

async function api(method, path, body, token) {
  const headers = { 'content-type': 'application/json' };
  if (token) headers.authorization = `Bearer ${token}`;
  const r = await fetch(`${SERVICE}${path}`, { method, headers, body: body && JSON.stringify(body) });
  const json = await r.json();
  assert.ok(r.ok, `${method} ${path}: ${r.status} ${JSON.stringify(json)}`);
  return json;
}

/** The login key exactly as a device derives it: the service never sees the password itself. */
const loginKey = (email, password) =>
  pbkdf2Sync(password.normalize('NFKC'), `qx-login-kdf2:${email.trim().toLowerCase()}`, 600_000, 32, 'sha256').toString('hex');

/** A second device: signs in over HTTP and saves the vault again unchanged, as a newer version. */
async function saveFromSecondDevice(authKey) {
  const seen = outboxNames();
  const { challengeId } = await api('POST', '/auth/login', { email: EMAIL, authKey });
  const { token } = await api('POST', '/auth/verify', { challengeId, code: await newCode(seen) });
  const { version, updatedAt, ...fields } = await api('GET', '/vault', undefined, token);
  assert.ok(updatedAt);
  const saved = await api('PUT', '/vault', { ...fields, baseVersion: version }, token);
  assert.equal(saved.version, version + 1);
  return saved.version;
}

const secret = (name) => {
  try {
    return execFileSync('secret-tool', ['lookup', 'service', 'orlan', 'account', name], { encoding: 'utf8' });
  } catch {
    return null;
  }
};

/** The names of the host's entries in the keyring; secret-tool lists the attributes on stderr. */
const secretNames = () =>
  spawnSync('secret-tool', ['search', '--all', 'service', 'orlan'], { encoding: 'utf8' })
    .stderr.split('\n')
    .map((line) => /^attribute\.account = (.*)$/.exec(line)?.[1])
    .filter(Boolean)
    .sort();

const service = await startService();
const consoleOut = openSync(consoleFile, 'w');
const driver = await startDriver({ output: consoleOut });
let secrets;
try {
  const s = await newSession(driver, binary);
  await s.setTimeouts({ script: 60000 });
  const url = `${driver.base}/session/${s.id}`;
  const call = async (method, path, body) => {
    const r = await fetch(`${url}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await r.json();
    if (!r.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  };
  const all = async (css) => (await call('POST', '/elements', { using: 'css selector', value: css })).map((e) => e[ELEMENT]);
  /** The first element matching `css`, waiting for it: pages are loaded on first use. */
  const find = async (css) => {
    let first;
    await waitFor(css, async () => ([first] = await all(css)).length > 0);
    return first;
  };
  /** The element among `css` whose text is exactly `text`, waiting for it. */
  const withText = async (css, text) => {
    let found = null;
    const lookUp = `return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]) ?? null`;
    await waitFor(`${css} reading "${text}"`, async () => (found = await s.run(lookUp, css, text)) !== null);
    return found[ELEMENT];
  };
  const click = (id) => call('POST', `/element/${id}/click`, {});
  const type = (id, text) => call('POST', `/element/${id}/value`, { text });
  const has = (css) => s.run(`return document.querySelector(arguments[0]) !== null`, css);
  const textOf = (css) => s.run(`return document.querySelector(arguments[0])?.textContent ?? ''`, css);
  // What the window shows, for the message of a failed wait.
  describe = async () =>
    `; the window shows: ${await s.run(
      `return [...document.querySelectorAll('main.content, [role="dialog"], .toasts')].map((e) => e.innerText).join(' | ').slice(0, 1500)`,
    )}`;
  const go = async (page) => {
    await click(await find(`button.nav-item[data-page="${page}"]`));
    await waitFor(`the page ${page}`, () => has(`main.content[data-page="${page}"]`));
  };

  await step('the sample document is opened and named', async () => {
    await waitFor('the welcome screen', () => has('.welcome-actions'));
    await click(await find('.welcome-actions .btn.ghost'));
    await waitFor('the shell', () => has('aside.sidebar'));
    await go('settings');
    await type(await find('[data-testid="user-name"]'), 'Lea Lokal');
    await waitFor('the name in the data file', () => readJson(dataFile)?.settings?.userName === 'Lea Lokal');
  });

  await step('an account is registered and confirmed with the mailed code', async () => {
    await go('account');
    await click(await withText('[data-testid="sign-in-form"] [role="tab"]', 'Konto erstellen'));
    await waitFor('the registration form', async () => (await all('input[autocomplete="new-password"]')).length === 2);
    await type(await find('[data-testid="sign-in-form"] input[type="email"]'), EMAIL);
    for (const field of await all('input[autocomplete="new-password"]')) await type(field, PASSWORD);
    await click(await find('.cloud-check input[type="checkbox"]'));
    const seen = outboxNames();
    await click(await find('[data-testid="sign-in-form"] button[type="submit"]'));
    await waitFor('the code step', () => has('[data-testid="code-form"]'), 90000);
    await type(await find('input[autocomplete="one-time-code"]'), await newCode(seen));
    await click(await withText('[data-testid="code-form"] button', 'Bestätigen'));
    // The card shows as soon as the code is accepted; the keys are derived and stored after that.
    await waitFor('the data key', () => secretNames().includes('data-key') && readJson(dataFile)?.device?.wrap !== undefined, 90000);
    assert.equal(await has('[data-testid="account-card"]'), true);
    assert.equal(await textOf('[data-testid="account-email"]'), EMAIL);
  });

  await step('cloud storage is turned on and the first upload completes', async () => {
    await click(await find('button.cloud-choice[data-storage="cloud"]'));
    await waitFor('the sync status', async () => (await textOf('[data-testid="sync-status"]')).startsWith('Zuletzt'), 60000);
    await waitFor('the synced data file', () => {
      const device = readJson(dataFile)?.device;
      return device?.storage === 'cloud' && device.cloudVersion >= 1 && device.dirty === false;
    });
    if (process.env.KESTREL_WINDOW_SCREENSHOT) {
      writeFileSync(process.env.KESTREL_WINDOW_SCREENSHOT, Buffer.from(await call('GET', '/screenshot'), 'base64'));
    }
  });

  await step('the session token, the data key and the chat key are in the keyring', async () => {
    assert.deepEqual(secretNames(), ['chat-key', 'data-key', 'session-token']);
    const token = secret('session-token');
    const dataKey = secret('data-key');
    const chat = JSON.parse(secret('chat-key') ?? 'null');
    assert.match(token, /^[0-9a-f]{64}$/);
    assert.equal(Buffer.from(dataKey, 'base64').length, 32);
    assert.ok(typeof chat?.priv === 'string' && chat.priv.length > 40, 'chat private key');
    // The host's token is a live session of this account.
    const me = await api('GET', '/me', undefined, token);
    assert.equal(me.email, EMAIL);
    secrets = { token, dataKey, chat: chat.priv };
  });

  const authKey = loginKey(EMAIL, PASSWORD);
  await step('a newer version from a second device is loaded over a local edit, which is kept beside the data file', async () => {
    const newer = await saveFromSecondDevice(authKey);
    const before = new Set(readdirSync(dataDir));
    await go('settings');
    await type(await find('[data-testid="user-name"]'), ' Neu');
    await withText('[role="dialog"] h2', 'Auf einem anderen Gerät gespeichert');
    await click(await withText('[role="dialog"] button', 'Cloud-Version laden'));
    await waitFor('the cloud version in the data file', () => {
      const doc = readJson(dataFile);
      return doc?.device?.cloudVersion === newer && doc.device.dirty === false && doc.settings.userName === 'Lea Lokal';
    });
    const copies = readdirSync(dataDir).filter((n) => !before.has(n));
    assert.equal(copies.length, 1, `new files: ${copies}`);
    assert.match(copies[0], /^orlan-data\.before-cloud-\d{13}\.json$/);
    const copy = JSON.parse(readFileSync(join(dataDir, copies[0]), 'utf8'));
    const current = readJson(dataFile);
    assert.equal(copy.settings.userName, 'Lea Lokal Neu');
    assert.deepEqual(copy.accounts, current.accounts);
    assert.ok(current.accounts.length > 0);
    assert.equal('device' in copy, false);
    assert.equal(await s.run(`return document.querySelector('[data-testid="user-name"]').value`), 'Lea Lokal');
  });

  await s.run(`console.log(arguments[0])`, PROBE);
  await s.end();

  await step('no secret is in the data directory, the web storage or the console output', async () => {
    // Once the driver, the host and its WebKit processes have ended, their output has landed and
    // nothing writes into the folders read below any more.
    await stopDriver(driver);
    const output = readFileSync(consoleFile);
    assert.ok(output.includes(PROBE), 'the page console does not reach the captured output');
    const names = readdirSync(dataDir).sort();
    assert.ok(names.includes('orlan-data.json') && names.includes('orlan-data.backup.json'), names.join(', '));
    assert.ok(names.some((n) => /^orlan-data\.before-cloud-\d+\.json$/.test(n)), names.join(', '));
    // The data directory and whatever WebKit keeps for the host (local storage, caches) besides.
    const files = [process.env.XDG_DATA_HOME, process.env.XDG_CACHE_HOME].flatMap((root) =>
      readdirSync(root, { recursive: true })
        .filter((n) => n.split('/')[0].startsWith('ch.kestrel.desktop'))
        .map((n) => join(root, n))
        .filter((path) => statSync(path).isFile()),
    );
    assert.ok(files.includes(dataFile));
    const places = [...files.map((path) => ({ where: path, bytes: readFileSync(path) })), { where: 'console output', bytes: output }];
    const needles = {
      password: PASSWORD,
      'login key': authKey,
      'session token': secrets.token,
      'data key': secrets.dataKey,
      'data key (hex)': Buffer.from(secrets.dataKey, 'base64').toString('hex'),
      'chat private key': secrets.chat,
    };
    // Compared byte for byte, ignoring case, in UTF-8 and in the UTF-16 that web storage uses.
    const folded = (bytes) => bytes.toString('latin1').toLowerCase();
    for (const { where, bytes } of places) {
      const text = folded(bytes);
      for (const [what, value] of Object.entries(needles)) {
        for (const encoding of ['utf8', 'utf16le']) {
          assert.equal(text.includes(folded(Buffer.from(value, encoding))), false, `${what} (${encoding}) found in ${where}`);
        }
      }
    }
    assert.equal(readJson(dataFile).settings.userName, 'Lea Lokal');
  });
  console.log('cloud window test passed');
} finally {
  // The checks' outcome stands; what is left running is named here and ended by the script around.
  await stopDriver(driver).catch((e) => console.error(e.message));
  closeSync(consoleOut);
  service.kill('SIGTERM');
  await new Promise((resolve) => (service.exitCode === null ? service.once('exit', resolve) : resolve()));
}
