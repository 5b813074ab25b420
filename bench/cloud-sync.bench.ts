// Cloud figures with the ten-year household of 100'000 bookings, in headless Chromium against the real
// service on loopback. The preview must be built against the bench's service first:
//   VITE_KESTREL_SERVICE_URL=http://127.0.0.1:48321 npx vite build && npx vitest bench --run bench/cloud-sync.bench.ts
// (KESTREL_PREVIEW_PORT / KESTREL_SERVICE_PORT move the ports; default 48320 / 48321.)
// The page runs with a stand-in host channel that keeps the data file and the secrets in memory,
// since browser storage cannot hold a document of this size.
// Goals: encrypt, encode and upload one vault version ≤ 1 s; download, decrypt and apply one ≤ 1 s;
// the longest frame gap during a sign-in and while a downloaded version is applied ≤ 50 ms.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, bench, describe } from 'vitest';
import { dataFileText, emptyDocument } from '../ui/core/document';
import { defaultDevice } from '../ui/core/store';
import { generateHousehold } from './core-household';

const ROOT = new URL('..', import.meta.url).pathname;
const PREVIEW_PORT = Number(process.env.KESTREL_PREVIEW_PORT ?? 48320);
const SERVICE_PORT = Number(process.env.KESTREL_SERVICE_PORT ?? 48321);
const BASE = `http://127.0.0.1:${PREVIEW_PORT}/`;
const PASSWORD = 'Ein Satz, den nur ich kenne';
const EMAIL = `bench.${Date.now()}@example.ch`;

const household = generateHousehold();
const small = dataFileText(emptyDocument(), defaultDevice());
console.log(`household: ${household.doc.transactions.length} bookings, data file ${(household.text.length / 1e6).toFixed(1)} MB`);

const dataDir = mkdtempSync(join(tmpdir(), 'kestrel-cloud-bench-'));
const children: ChildProcess[] = [];
let browser: Browser;
let a: Page;
let b: Page;

async function waitFor(url: string): Promise<void> {
  for (let i = 0; i < 300; i++) {
    try {
      await fetch(url);
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  throw new Error(`${url} did not start`);
}

function code(after: number): string {
  const dir = join(dataDir, 'outbox');
  for (const name of readdirSync(dir).sort().reverse()) {
    if (Number(name.split('-')[0]) < after) break;
    const text = readFileSync(join(dir, name), 'utf8');
    const m = /^(\d{6})$/m.exec(text);
    if (m) return m[1];
  }
  return '';
}

/** A stand-in for the host channel: data file, secrets and written files in memory. */
function fakeHost(stored: string) {
  const w = window as unknown as { webkit: unknown; __files: Record<string, string>; __secrets: Record<string, string> };
  let data: string | null = stored;
  w.__files = {};
  w.__secrets = {};
  const answer = (command: string, args: Record<string, string>): unknown => {
    switch (command) {
      case 'load_state':
        return data;
      case 'save_state':
        data = args.data;
        return null;
      case 'data_location':
        return '/home/bench/.local/share/kestrel/orlan-data.json';
      case 'secret_get':
        return w.__secrets[args.name] ?? null;
      case 'secret_set':
        w.__secrets[args.name] = args.value;
        return null;
      case 'secret_delete':
        delete w.__secrets[args.name];
        return null;
      case 'write_text_file':
        w.__files[args.path] = args.content;
        return null;
      default:
        return null;
    }
  };
  w.webkit = {
    messageHandlers: {
      kestrel: { postMessage: (m: { command: string; args: Record<string, string> }) => Promise.resolve(answer(m.command, m.args ?? {})) },
    },
  };
}

/**
 * Starts recording the gaps between animation frames and the page thread's long tasks (over 50 ms,
 * where the browser reports them).
 */
const startFrames = (page: Page) =>
  page.evaluate(() => {
    const w = window as unknown as { __gaps: number[]; __frames: boolean; __tasks: number[]; __observer?: PerformanceObserver };
    w.__gaps = [];
    w.__tasks = [];
    w.__frames = true;
    if (PerformanceObserver.supportedEntryTypes.includes('longtask')) {
      w.__observer = new PerformanceObserver((list) => {
        for (const e of list.getEntries()) w.__tasks.push(e.duration);
      });
      w.__observer.observe({ type: 'longtask' });
    }
    let last = performance.now();
    const tick = (t: number) => {
      w.__gaps.push(t - last);
      last = t;
      if (w.__frames) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
/** The longest frame gap and the longest long task (0 when there was none) since `startFrames`. */
const stopFrames = (page: Page) =>
  page.evaluate(() => {
    const w = window as unknown as { __gaps: number[]; __frames: boolean; __tasks: number[]; __observer?: PerformanceObserver };
    w.__frames = false;
    for (const e of w.__observer?.takeRecords() ?? []) w.__tasks.push(e.duration);
    w.__observer?.disconnect();
    return { gap: Math.max(...w.__gaps), task: Math.max(0, ...w.__tasks) };
  });
const blocks = (f: { gap: number; task: number }) => `longest frame gap ${f.gap.toFixed(0)} ms, longest task ${f.task.toFixed(0)} ms`;

async function signIn(page: Page, mode: 'register' | 'login'): Promise<void> {
  await page.locator('button.nav-item[data-page="account"]').click();
  const form = page.getByTestId('sign-in-form');
  if (mode === 'register') await form.getByRole('tab', { name: 'Konto erstellen' }).click();
  await page.locator('input[type="email"]').fill(EMAIL);
  const passwords = page.locator('input[type="password"]');
  await passwords.nth(0).fill(PASSWORD);
  if (mode === 'register') {
    await passwords.nth(1).fill(PASSWORD);
    await form.getByRole('checkbox').check();
  }
  const sent = Date.now() - 1000;
  await form.getByRole('button', { name: mode === 'register' ? 'Konto erstellen' : 'Weiter' }).click();
  await page.getByTestId('code-form').waitFor({ timeout: 60_000 });
  let c = '';
  for (let i = 0; i < 100 && !c; i++) {
    c = code(sent);
    if (!c) await new Promise((r) => setTimeout(r, 100));
  }
  await page.locator('input[autocomplete="one-time-code"]').fill(c);
  await page.getByRole('button', { name: 'Bestätigen' }).click();
}

beforeAll(async () => {
  const service = spawn(join(ROOT, 'build/native/service/kestrel-service'), ['--listen', `127.0.0.1:${SERVICE_PORT}`, '--data-dir', dataDir], { stdio: 'ignore' });
  const preview = spawn(join(ROOT, 'node_modules/.bin/vite'), ['preview', '--port', String(PREVIEW_PORT), '--strictPort'], { cwd: ROOT, stdio: 'ignore' });
  children.push(service, preview);
  await waitFor(`http://127.0.0.1:${SERVICE_PORT}/`);
  await waitFor(BASE);
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  a = await (await browser.newContext({ viewport: { width: 1320, height: 880 }, locale: 'de-CH' })).newPage();
  // This machine is shared: generous waits, the figures are what counts.
  a.setDefaultTimeout(180_000);
  await a.addInitScript(fakeHost, household.text);
  await a.goto(BASE);
  await a.locator('aside.sidebar').waitFor({ timeout: 60_000 });

  await startFrames(a);
  await signIn(a, 'register');
  await a.getByTestId('account-card').waitFor({ timeout: 60_000 });
  await a.locator('.toast', { hasText: 'Konto erstellt und E-Mail bestätigt.' }).waitFor({ timeout: 60_000 });
  console.log(`during a sign-in (register, three derivations, 100'000 bookings loaded): ${blocks(await stopFrames(a))} (goal 50 ms)`);

  await a.locator('button.cloud-choice[data-storage="cloud"]').click();
  await a.getByTestId('sync-status').filter({ hasText: /^Zuletzt/ }).waitFor({ timeout: 60_000 });
}, 900_000);

afterAll(async () => {
  await browser?.close();
  for (const c of children) c.kill();
  rmSync(dataDir, { recursive: true, force: true });
});

describe('cloud sync, 100 000 bookings', () => {
  bench(
    'encrypt, encode and upload one vault version',
    async () => {
      const ms = await a.evaluate(async () => {
        const button = Array.from(document.querySelectorAll('button')).find((x) => x.textContent === 'Jetzt synchronisieren')!;
        const status = document.querySelector('[data-testid="sync-status"]')!;
        const t0 = performance.now();
        button.click();
        await new Promise<void>((resolve) => {
          const seen = { syncing: false };
          const check = () => {
            const text = status.textContent ?? '';
            if (text.startsWith('Synchronisiert')) seen.syncing = true;
            if (seen.syncing && text.startsWith('Zuletzt')) return resolve();
            requestAnimationFrame(check);
          };
          check();
        });
        return performance.now() - t0;
      });
      console.log(`  upload: ${ms.toFixed(0)} ms`);
    },
    { iterations: 3, warmupIterations: 0, time: 0 },
  );

  bench(
    'download, decrypt and apply one vault version (second device signing in)',
    async () => {
      b = await (await browser.newContext({ viewport: { width: 1320, height: 880 }, locale: 'de-CH' })).newPage();
      b.setDefaultTimeout(180_000);
      await b.addInitScript(fakeHost, small);
      await b.goto(BASE);
      await b.locator('aside.sidebar').waitFor({ timeout: 60_000 });
      await startFrames(b);
      await signIn(b, 'login');
      const question = b.getByRole('dialog').filter({ hasText: 'Cloud-Daten gefunden' });
      await question.waitFor({ timeout: 60_000 });
      const beforeApply = await stopFrames(b);
      const download = await b.evaluate(async (port) => {
        const token = (window as unknown as { __secrets: Record<string, string> }).__secrets['session-token'];
        const t0 = performance.now();
        // As the interface reads it: the answer as a Blob, its bytes taken by the crypto worker.
        const blob = await (await fetch(`http://127.0.0.1:${port}/vault`, { headers: { Authorization: `Bearer ${token}` } })).blob();
        const body = await blob.arrayBuffer();
        return { ms: performance.now() - t0, mb: body.byteLength / 1e6 };
      }, SERVICE_PORT);
      await startFrames(b);
      const apply = await b.evaluate(async () => {
        const button = Array.from(document.querySelectorAll('.modal button')).find((x) => x.textContent === 'Cloud-Daten laden') as HTMLButtonElement;
        const status = document.querySelector('[data-testid="storage-status"]')!;
        const t0 = performance.now();
        button.click();
        await new Promise<void>((resolve) => {
          const check = () => ((status.textContent ?? '').includes('Cloud verschlüsselt') ? requestAnimationFrame(() => resolve()) : requestAnimationFrame(check));
          check();
        });
        return performance.now() - t0;
      });
      const applying = await stopFrames(b);
      // The swap schedules the data file's save 300 ms later.
      await startFrames(b);
      await b.waitForTimeout(1500);
      const saving = await stopFrames(b);
      const files = await b.evaluate(() => Object.keys((window as unknown as { __files: Record<string, string> }).__files));
      console.log(`  download of the vault (${download.mb.toFixed(1)} MB): ${download.ms.toFixed(0)} ms; decrypt and apply through the next frame after "Cloud-Daten laden" (decryption starts on the crypto worker while the question is open): ${apply.toFixed(0)} ms; sum ${(download.ms + apply).toFixed(0)} ms (goal 1000 ms)`);
      console.log(`  that sign-in up to the question: ${blocks(beforeApply)}`);
      console.log(`  applying the cloud copy, from "Cloud-Daten laden" until it shows (prepared document put together, backup, swap, re-render): ${blocks(applying)} (goal 50 ms)`);
      console.log(`  the 1.5 s after it shows (the data file's save): ${blocks(saving)} (goal 50 ms)`);
      console.log(`  before-cloud copies written: ${files.join(', ')}`);
      await b.context().close();
    },
    { iterations: 1, warmupIterations: 0, time: 0 },
  );
});
