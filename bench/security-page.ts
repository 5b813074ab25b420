// The security page from the click on "Titelseite" to its first paint with the chart, the market
// data being in the client's cache from a first visit. A signed-in business document is put in
// the preview's storage the way the account page leaves it. Prints median and worst wall time and
// the renderer's processor time beside the goal.
import { chromium, type Page } from '@playwright/test';
import { report, timed, type Sample } from './page-timing';

const port = Number(process.env.KESTREL_PREVIEW_PORT ?? 47820);
const base = `http://127.0.0.1:${port}`;
const token = process.env.TOKEN ?? '';
const user = JSON.parse(process.env.USER_JSON ?? '{}') as Record<string, unknown>;
const RUNS = 7;

/** Milliseconds from the click until the security page shows its name and a painted chart. */
async function openSecurity(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const button = [...document.querySelectorAll<HTMLButtonElement>('.chart-head button')].find((b) => b.textContent?.includes('Titelseite'))!;
        const t0 = performance.now();
        button.click();
        const check = () => {
          const title = document.querySelector('.security-page h1')?.textContent ?? '';
          if (title && title !== 'NESN.SW' && document.querySelector('.security-page .chart-panel canvas'))
            requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
          else requestAnimationFrame(check);
        };
        check();
      }),
  );
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1320, height: 880 }, locale: 'de-CH', timezoneId: 'Europe/Zurich' });
  await page.goto(base);
  await page.locator('.welcome-actions .btn.primary').click();
  await page.locator('aside.sidebar').waitFor();
  await page.waitForFunction(() => localStorage.getItem('orlan-data') !== null);
  await page.evaluate(
    ({ token, user }) => {
      const data = JSON.parse(localStorage.getItem('orlan-data') ?? '{}') as { settings?: Record<string, unknown>; device?: Record<string, unknown> };
      data.settings = { ...(data.settings ?? {}), edition: 'business' };
      data.device = { ...(data.device ?? {}), account: user };
      localStorage.setItem('orlan-data', JSON.stringify(data));
      localStorage.setItem('orlan-secret-session-token', token);
    },
    { token, user },
  );
  await page.reload();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const samples: Sample[] = [];
  for (let i = 0; i <= RUNS; i++) {
    await page.locator('.sidebar [data-page="charts"]').click();
    await page.locator('.chart-head button').first().waitFor();
    const sample = await timed(cdp, () => openSecurity(page));
    // The first visit fills the cache; the others are the warm ones.
    if (i > 0) samples.push(sample);
  }
  report('security page, click to first paint (warm)', samples, 150);
} finally {
  await browser.close();
}
