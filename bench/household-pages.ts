// First paint of the bookings page and the monthly report, and one search keystroke, in headless
// Chromium on the core's generated 100,000-booking household, with the page translator active (English). The document
// reaches the interface through a stand-in for the host's page channel, as the desktop host would
// hand it over. Prints the median and worst of several runs in milliseconds of wall-clock time,
// and the renderer's processor time for the same span (from the browser's own metrics), which stays
// meaningful on a machine busy with other work. A trivial page switch is timed for reference.
import { chromium, type Page } from '@playwright/test';
import { generateHousehold } from './core-household';
import { firstPaint, report, timed, type Sample } from './page-timing';

const port = Number(process.env.KESTREL_PREVIEW_PORT ?? 47820);
const base = `http://127.0.0.1:${port}`;
const RUNS = 5;

const text = generateHousehold().text;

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
  await page.goto(`${base}/?lang=en`);
  await page.locator('.sidebar [data-page="report"]').waitFor();
}


/** Milliseconds from one typed character in the search field until the narrowed list is painted. */
async function keystroke(page: Page, typed: string): Promise<number> {
  return page.evaluate(
    (typed) =>
      new Promise<number>((resolve) => {
        const input = document.querySelector('.hh-search') as HTMLInputElement;
        const list = document.querySelector('.hh-tx-list') as HTMLElement;
        const before = list?.style.height;
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
        const t0 = performance.now();
        setter?.call(input, typed);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        const check = () => {
          const now = document.querySelector('.hh-tx-list') as HTMLElement | null;
          if (!now || now.style.height !== before) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
    typed,
  );
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1320, height: 880 }, locale: 'de-CH', timezoneId: 'Europe/Zurich' });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const t0 = Date.now();
  await open(page);
  console.log(`100000 bookings loaded in ${Date.now() - t0} ms (page translator: English)`);
  const bookings: Sample[] = [];
  const reports: Sample[] = [];
  const keys: Sample[] = [];
  const reference: Sample[] = [];
  for (let i = 0; i < RUNS; i++) {
    reference.push(await timed(cdp, () => firstPaint(page, 'categories', '.hh-categories .hh-list-row')));
    bookings.push(await timed(cdp, () => firstPaint(page, 'transactions', '.hh-tx-row')));
    if (i === 0) {
      const [rendered, month] = await page.evaluate(() => [
        document.querySelectorAll('.hh-tx-row').length,
        document.querySelector('.hh-summary')?.textContent ?? '',
      ]);
      console.log(`bookings list: ${rendered} rows rendered of "${month.trim()}"`);
    }
    keys.push(await timed(cdp, () => keystroke(page, 'm')));
    keys.push(await timed(cdp, () => keystroke(page, 'mi')));
    keys.push(await timed(cdp, () => keystroke(page, '')));
    reports.push(await timed(cdp, () => firstPaint(page, 'report', '.hh-sankey svg')));
  }
  report('bookings page, first paint', bookings, 300);
  report('bookings page, one search keystroke', keys, 50);
  report('monthly report, first paint', reports, 300);
  report('categories page (reference)', reference);
} finally {
  await browser.close();
}
