// First paint of the private start page in headless Chromium on the 100,000-booking household
// with 100 positions, and of the wealth page for reference. The document reaches the interface
// through a stand-in for the host's page channel, as the desktop host would hand it over. Prints
// the median and worst of several runs in milliseconds of wall-clock time, and the renderer's
// processor time for the same span, which stays meaningful on a machine busy with other work.
import { chromium, type Page } from '@playwright/test';
import { wealthHousehold } from './wealth-household';
import { firstPaint, report, timed, type Sample } from './page-timing';

const port = Number(process.env.KESTREL_PREVIEW_PORT ?? 47820);
const base = `http://127.0.0.1:${port}`;
const RUNS = 5;

const text = wealthHousehold().text;

async function open(page: Page): Promise<void> {
  await page.route('**/bench-household.json', (route) => route.fulfill({ body: text, contentType: 'application/json' }));
  await page.addInitScript(() => {
    const answer = async (command: string): Promise<unknown> => {
      if (command === 'load_state') return (await fetch('/bench-household.json')).text();
      if (command === 'window_is_maximized') return false;
      return null;
    };
    Object.defineProperty(window, 'webkit', {
      value: { messageHandlers: { kestrel: { postMessage: (m: { command: string }) => answer(m.command) } } },
    });
  });
  await page.goto(`${base}/`);
  await page.locator('.sidebar [data-page="start"]').waitFor();
}


const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1320, height: 880 }, locale: 'de-CH', timezoneId: 'Europe/Zurich' });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const t0 = Date.now();
  await open(page);
  console.log(`100000 bookings and 100 positions loaded in ${Date.now() - t0} ms`);
  const start: Sample[] = [];
  const wealth: Sample[] = [];
  for (let i = 0; i < RUNS; i++) {
    start.push(await timed(cdp, () => firstPaint(page, 'start', '[data-testid="private-home"]')));
    wealth.push(await timed(cdp, () => firstPaint(page, 'wealth', '[data-testid="wealth-chart"] canvas')));
  }
  report('private start page, first paint', start, 300);
  report('wealth page, first paint (reference)', wealth);
} finally {
  await browser.close();
}
