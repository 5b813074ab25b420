// Timing of interface work in headless Chromium: wall-clock time and the renderer's processor time
// for the same span (from the browser's own metrics), which stays meaningful on a busy machine.
import type { CDPSession, Page } from '@playwright/test';

export interface Sample {
  readonly wall: number;
  readonly cpu: number;
}

/** The renderer's processor time so far, in milliseconds. */
export async function processTime(cdp: CDPSession): Promise<number> {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return (metrics.find((m) => m.name === 'ProcessTime')?.value ?? Number.NaN) * 1000;
}

/** Runs `run` (which answers its own wall-clock milliseconds) and adds the processor time it took. */
export async function timed(cdp: CDPSession, run: () => Promise<number>): Promise<Sample> {
  const c0 = await processTime(cdp);
  const wall = await run();
  return { wall, cpu: (await processTime(cdp)) - c0 };
}

export const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** Prints median and worst wall time and the median processor time, with the verdict against a budget. */
export function report(name: string, samples: Sample[], budget?: number): void {
  const wall = median(samples.map((s) => s.wall));
  const worst = Math.max(...samples.map((s) => s.wall));
  const cpu = median(samples.map((s) => s.cpu));
  const verdict = budget === undefined ? '' : `  (budget ${budget} ms: ${Math.min(wall, cpu) <= budget ? 'ok' : 'OVER'})`;
  console.log(
    `${name.padEnd(40)} median ${wall.toFixed(1).padStart(7)} ms   worst ${worst.toFixed(1).padStart(7)} ms   cpu ${cpu.toFixed(1).padStart(7)} ms${verdict}`,
  );
}

/** Milliseconds from the click on a page's entry in the sidebar until the frame after `ready` shows. */
export async function firstPaint(page: Page, key: string, ready: string): Promise<number> {
  await page.locator('.sidebar [data-page="settings"]').click();
  await page.locator(`.content[data-page="settings"]`).waitFor();
  return page.evaluate(
    ({ key, ready }) =>
      new Promise<number>((resolve) => {
        const t0 = performance.now();
        (document.querySelector(`.sidebar [data-page="${key}"]`) as HTMLElement).click();
        const check = () => {
          if (document.querySelector(ready)) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
          else requestAnimationFrame(check);
        };
        check();
      }),
    { key, ready },
  );
}
