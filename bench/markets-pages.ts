// The market pages in headless Chromium against the real service: each overview page from the
// click to the first frame with its figures, with the response cache warm (goal 200 ms); the world
// map's redraw after a change of indicator (goal 50 ms); the globe's frame rate while dragged
// (goal 60 frames per second). Prints the median and worst wall time and the renderer's processor time.
import { chromium, request, type Page } from '@playwright/test';
import { registerThroughService, storeSession } from '../e2e/pages/service-session';
import { firstPaint, median, report, timed, type Sample } from './page-timing';

const port = Number(process.env.KESTREL_PREVIEW_PORT ?? 47820);
const base = `http://127.0.0.1:${port}`;
const RUNS = 5;

const overview: [string, string][] = [
  ['markets', '.mk-heatmap .mk-tile'],
  ['crypto', 'tr[data-symbol="BTC-USD.CC"] .sparkline polyline'],
  ['commodities', 'tr[data-symbol="XAUUSD.FOREX"] .sparkline polyline'],
  ['fx', '[data-testid="country-rates"]'],
];

async function signIn(page: Page): Promise<void> {
  await page.goto(base);
  await page.locator('.welcome-actions .btn.primary').click();
  await page.locator('aside.sidebar').getByRole('tab', { name: 'BUSINESS' }).click();
  await page.waitForFunction(() => (localStorage.getItem('orlan-data') ?? '').includes('"edition":"business"'));
  const api = await request.newContext();
  const session = await registerThroughService(api, 'bench');
  await api.dispose();
  await storeSession(page, session);
  await page.locator('.sidebar [data-page="markets"]').waitFor();
}

/** Milliseconds from a click on an indicator until the frame after the map has been redrawn. */
function indicatorRedraw(page: Page, label: string): Promise<number> {
  return page.evaluate(
    (label) =>
      new Promise<number>((resolve) => {
        const chip = [...document.querySelectorAll('.mk-indicators .mk-chip')].find((b) => b.textContent === label) as HTMLElement;
        const t0 = performance.now();
        chip.click();
        const check = () => {
          if (chip.classList.contains('active')) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
          else requestAnimationFrame(check);
        };
        check();
      }),
    label,
  );
}

/** Frames per second while the globe is dragged by one pixel per frame for two seconds. */
function dragFps(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const canvas = document.querySelector('[data-testid="world-canvas"] canvas') as HTMLCanvasElement;
        const r = canvas.getBoundingClientRect();
        const at = (type: string, x: number) =>
          canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, clientX: r.left + x, clientY: r.top + 300, pointerId: 1 }));
        at('pointerdown', 100);
        let frames = 0;
        const t0 = performance.now();
        const step = () => {
          frames++;
          at('pointermove', 100 + frames);
          if (performance.now() - t0 < 2000) requestAnimationFrame(step);
          else {
            at('pointerup', 100 + frames);
            resolve((frames * 1000) / (performance.now() - t0));
          }
        };
        requestAnimationFrame(step);
      }),
  );
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1320, height: 880 }, locale: 'de-CH', timezoneId: 'Europe/Zurich' });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await signIn(page);
  // Warm the response cache and the pages' code once.
  for (const [key, ready] of overview) await firstPaint(page, key, ready);
  for (const [key, ready] of overview) {
    const samples: Sample[] = [];
    for (let i = 0; i < RUNS; i++) samples.push(await timed(cdp, () => firstPaint(page, key, ready)));
    report(`${key}: click to first paint (warm)`, samples, 200);
  }

  await page.locator('.sidebar [data-page="world"]').click();
  await page.locator('[data-testid="world-canvas"] canvas').waitFor();
  const labels = await page.locator('.mk-indicators .mk-chip').allTextContents();
  for (const l of labels) await indicatorRedraw(page, l); // warm every indicator's data
  const redraws: Sample[] = [];
  for (let i = 0; i < RUNS; i++) for (const l of labels.slice(0, 4)) redraws.push(await timed(cdp, () => indicatorRedraw(page, l)));
  report('world map: redraw on indicator change', redraws, 50);
  const fps: number[] = [];
  for (let i = 0; i < 3; i++) fps.push(await dragFps(page));
  console.log(`${'globe: frames per second while dragged'.padEnd(40)} median ${median(fps).toFixed(1).padStart(7)} fps  worst ${Math.min(...fps).toFixed(1)} fps  (goal 60 fps: ${median(fps) >= 58 ? 'ok' : 'UNDER'})`);
} finally {
  await browser.close();
}
