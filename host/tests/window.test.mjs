// Drives the real host in a real window (Xvfb) through WebKitWebDriver.
// Usage: node window.test.mjs HOST-BINARY   (run by window-test.sh, which
// provides the display, the D-Bus session and a throw-away HOME).
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { newSession, sleep, startDriver, step, stopDriver, waitFor } from './webdriver.mjs';

const binary = process.argv[2];
const dataDir = join(process.env.XDG_DATA_HOME, 'ch.kestrel.desktop');
const dataFile = join(dataDir, 'orlan-data.json');
// The host's process id: WebKitWebDriver's child.
function hostPids(driverPid) {
  try {
    return readFileSync(`/proc/${driverPid}/task/${driverPid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
  } catch {
    return [];
  }
}

const driver = await startDriver();
try {
  // ---- first run -----------------------------------------------------------
  let s = await newSession(driver, binary);
  await s.setTimeouts({ script: 20000 });
  const hostPid = hostPids(driver.process.pid)[0];
  assert.ok(hostPid, 'the host runs');

  await step('the page comes from the embedded files and its script runs', async () => {
    await waitFor('the interface to mount', () => s.run(`return document.getElementById('root')?.childElementCount > 0`));
    const page = await s.runAsync(`const done = arguments[0];
      const script = document.querySelector('script[type=module]').src;
      const style = document.querySelector('link[rel=stylesheet]').href;
      const type = (url) => fetch(url).then((r) => r.status + ' ' + r.headers.get('content-type'));
      Promise.all([type(script), type(style), type('./no-such-file.js')])
        .then(([js, css, missing]) => done({ href: location.href, origin: location.origin, script, js, css, missing,
          secure: isSecureContext, subtle: typeof crypto.subtle }));`);
    assert.equal(page.href, 'kestrel://app/index.html');
    assert.match(page.script, /^kestrel:\/\/app\/.+\.js$/);
    assert.equal(page.js, '200 text/javascript');
    assert.equal(page.css, '200 text/css');
    assert.match(page.missing, /^404/);
    assert.equal(page.secure, true);
    assert.equal(page.subtle, 'object');
  });

  await step('the content-security policy is in force', async () => {
    const csp = await s.runAsync(`const done = arguments[0];
      let evalBlocked = false;
      try { eval('1'); } catch { evalBlocked = true; }
      const violations = [];
      // The report arrives as an event of its own, after the refused fetch has failed.
      const finish = () => done({ evalBlocked, violations });
      const giveUp = setTimeout(finish, 10000);
      document.addEventListener('securitypolicyviolation', (e) => {
        violations.push(e.effectiveDirective);
        if (e.effectiveDirective === 'connect-src') { clearTimeout(giveUp); finish(); }
      });
      fetch('http://127.0.0.1:9/elsewhere').catch(() => {});`);
    assert.equal(csp.evalBlocked, true);
    assert.ok(csp.violations.includes('connect-src'), JSON.stringify(csp.violations));
  });

  await step('a first run writes no data file before the user chooses how to start', async () => {
    // The interface asks for the stored document at once, which may create the data directory,
    // but nothing is saved until the welcome screen is answered.
    assert.equal(existsSync(dataFile), false);
  });

  const text = '{"name":"Zürich – 1’000 CHF","nul":"a\u0000b","emoji":"💶"}';
  await step('a command round trip keeps every character', async () => {
    assert.deepEqual(await s.command('load_state', {}), { ok: true, value: null });
    assert.equal(statSync(dataDir).mode & 0o777, 0o700);
    assert.deepEqual(await s.command('save_state', { data: text }), { ok: true, value: null });
    assert.deepEqual(await s.command('load_state', {}), { ok: true, value: text });
    assert.deepEqual(await s.command('data_location', {}), { ok: true, value: dataFile });
    assert.equal(readFileSync(dataFile, 'utf8'), text);
    assert.equal(statSync(dataFile).mode & 0o777, 0o600);
  });

  await step('bad commands are refused with a plain error text', async () => {
    assert.deepEqual(await s.command('format_disk', {}), { ok: false, error: 'Unbekannter Befehl: format_disk' });
    const missing = await s.command('save_state', {});
    assert.equal(missing.ok, false);
    assert.match(missing.error, /Fehlendes Argument „data“/);
    assert.equal(readFileSync(dataFile, 'utf8'), text);
    const broken = await s.command('save_state', { data: 'a\ud800b' });
    assert.equal(broken.ok, false, 'a lone surrogate is not text');
    assert.equal(readFileSync(dataFile, 'utf8'), text);
    const bytes = await s.command('write_binary_file', { path: join(dataDir, 'orlan-data.before-cloud-1.json'), data: 'AAE' });
    assert.equal(bytes.ok, false);
    assert.match(String(bytes.error), /Base64/);
    assert.equal(existsSync(join(dataDir, 'orlan-data.before-cloud-1.json')), false);
  });

  await step('the page posts its document as a request body, numbered and checked like the command', async () => {
    // method, query, body: a text, or a list of bytes
    const request = (method, query, body) =>
      s.runAsync(
        `const [method, query, body, done] = arguments;
        fetch('kestrel://app/save-state' + query, { method, body: body === null ? undefined : typeof body === 'string' ? body : new Uint8Array(body) })
          .then(async (r) => done({ status: r.status, text: await r.text() }), (e) => done({ error: String(e) }));`,
        method, query, body,
      );
    const newer = '{"posted":"Genève – 2’500 CHF 💶","nul":"a\u0000b"}';
    assert.deepEqual(await request('POST', '?page=w1&seq=2', newer), { status: 200, text: 'null' });
    assert.equal(readFileSync(dataFile, 'utf8'), newer);
    // A save overtaken on its way by a newer one of the same page is answered but not written.
    assert.deepEqual(await request('POST', '?page=w1&seq=1', '{"posted":"older"}'), { status: 200, text: 'null' });
    assert.equal(readFileSync(dataFile, 'utf8'), newer);
    const broken = await request('POST', '?page=w1&seq=3', [0x7b, 0xff, 0x7d]);
    assert.deepEqual(broken, { status: 400, text: 'Ungültige Nachricht: kein gültiger Text' });
    assert.equal((await request('GET', '', null)).status, 405);
    assert.equal(readFileSync(dataFile, 'utf8'), newer);
    assert.deepEqual(await s.command('save_state', { data: text }), { ok: true, value: null });
  });

  await step('files are written only where the user chose or to the safety copies', async () => {
    const elsewhere = join(process.env.HOME, 'elsewhere.txt');
    const refused = await s.command('write_text_file', { path: elsewhere, content: 'x' });
    assert.equal(refused.ok, false);
    assert.equal(existsSync(elsewhere), false);
    const copy = join(dataDir, `orlan-data.before-cloud-${Date.now()}.json`);
    assert.deepEqual(await s.command('write_text_file', { path: copy, content: text }), { ok: true, value: null });
    assert.equal(readFileSync(copy, 'utf8'), text);
    const pdf = join(dataDir, `orlan-data.unreadable-${Date.now()}.json`);
    assert.deepEqual(await s.command('write_binary_file', { path: pdf, data: 'AP8K' }), { ok: true, value: null });
    assert.deepEqual([...readFileSync(pdf)], [0, 255, 10]);
    // Five megabytes of every byte value arrive on disk exactly as sent.
    const big = Buffer.alloc(5 * 1024 * 1024);
    for (let i = 0; i < big.length; i++) big[i] = (i * 7919 + (i >> 11)) & 0xff;
    const large = join(dataDir, `orlan-data.unreadable-${Date.now() + 1}.json`);
    assert.deepEqual(await s.command('write_binary_file', { path: large, data: big.toString('base64') }), { ok: true, value: null });
    assert.ok(readFileSync(large).equals(big), 'the 5 MB file is byte-identical');
  });

  await step('only web, mail and phone addresses are opened, and the view never leaves the app', async () => {
    for (const url of ['file:///etc/passwd', 'javascript:alert(1)', 'kestrel://app/index.html', 'smb://x/y']) {
      const r = await s.command('open_url', { url });
      assert.equal(r.ok, false, url);
    }
    await s.run(`location.href = 'file:///etc/passwd';`);
    await sleep(500);
    assert.equal(await s.run('return location.href'), 'kestrel://app/index.html');
  });

  await step('the click rule hands only qualifying links to the system', async () => {
    const outcome = await s.run(`
      const handler = window.webkit.messageHandlers.kestrel;
      const original = handler.postMessage;
      const opened = [];
      handler.postMessage = (m) => { opened.push(m.args.url); return Promise.resolve(null); };
      let taken = null;
      const watch = (e) => { taken = e.defaultPrevented; e.preventDefault(); };
      window.addEventListener('click', watch);
      const click = (href, target, keys) => {
        const a = document.createElement('a');
        a.href = href;
        if (target) a.target = target;
        document.body.appendChild(a);
        a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...keys }));
        a.remove();
        return taken;
      };
      const results = {
        blankHttps: click('https://example.org/a', '_blank', {}),
        blankFile: click('file:///etc/passwd', '_blank', {}),
        plainHttps: click('https://example.org/b', '', {}),
        ctrlMail: click('mailto:info@example.ch', '', { ctrlKey: true }),
        shiftTel: click('tel:+41441234567', '', { shiftKey: true }),
        altBlank: click('https://example.org/c', '_blank', { altKey: true }),
        middle: null,
      };
      window.removeEventListener('click', watch);
      handler.postMessage = original;
      return { results, opened };`);
    assert.deepEqual(outcome.results, {
      blankHttps: true, blankFile: false, plainHttps: false, ctrlMail: true, shiftTel: true, altBlank: false, middle: null,
    });
    assert.deepEqual(outcome.opened, ['https://example.org/a', 'mailto:info@example.ch', 'tel:+41441234567']);
  });

  await step('window operations answer, and a size change is announced to the page', async () => {
    assert.deepEqual(await s.command('window_is_maximized', {}), { ok: true, value: false });
    assert.deepEqual(await s.command('window_start_drag', {}), { ok: true, value: null });
    assert.equal((await s.command('window_start_resize', { edge: 'diagonal' })).ok, false);
    await s.run(`window.__resized = []; window.addEventListener('kestrel:resized', (e) => window.__resized.push(e.detail));`);
    await fetch(`${driver.base}/session/${s.id}/window/rect`, {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ width: 1100, height: 760 }),
    });
    await waitFor('the resize event', () => s.run('return window.__resized.length > 0'));
    assert.deepEqual((await s.run('return window.__resized'))[0], { maximized: false });
  });

  const last = `{"saved":"just before closing","at":${Date.now()}}`;
  await step('a change saved less than 300 ms before closing reaches the data file', async () => {
    // The interface's autosave: a save 300 ms after the last change, posted as a request, and
    // sent at once over the channel when the page goes away.
    await s.run(`
      let seq = 100;
      const save = (data, leaving) => leaving
        ? window.webkit.messageHandlers.kestrel.postMessage({ command: 'save_state', args: { data, page: 'w2', seq: ++seq } })
        : fetch('kestrel://app/save-state?page=w2&seq=' + ++seq, { method: 'POST', body: data });
      save('{"saved":"a minute before closing"}', false);
      let pending = arguments[0];
      const timer = setTimeout(() => { save(pending, false); pending = null; }, 300);
      const flush = () => { if (pending !== null) { clearTimeout(timer); save(pending, true); pending = null; } };
      window.addEventListener('beforeunload', flush);
      window.addEventListener('pagehide', flush);
      window.webkit.messageHandlers.kestrel.postMessage({ command: 'window_close', args: {} });`, last);
    await waitFor('the host to end', () => !existsSync(`/proc/${hostPid}`) || readFileSync(`/proc/${hostPid}/stat`, 'utf8').split(' ')[2] === 'Z');
    assert.equal(readFileSync(dataFile, 'utf8'), last);
  });
  await s.end();

  // ---- second run ------------------------------------------------------------
  s = await newSession(driver, binary);
  await step('the next run finds the document and backs it up at its first save', async () => {
    assert.deepEqual(await s.command('load_state', {}), { ok: true, value: last });
    // The interface saves the document it loaded (normalised) shortly after start; the test's own
    // save comes after that one, so the two never race.
    await waitFor("the interface's first save", () => readFileSync(dataFile, 'utf8') !== last);
    assert.deepEqual(await s.command('save_state', { data: 'next run' }), { ok: true, value: null });
    assert.equal(readFileSync(join(dataDir, 'orlan-data.backup.json'), 'utf8'), last);
    assert.equal(readFileSync(dataFile, 'utf8'), 'next run');
  });
  await s.end();
  console.log('window test passed');
} finally {
  // The checks' outcome stands; what is left running is named here and ended by the script around.
  await stopDriver(driver).catch((e) => console.error(e.message));
}
