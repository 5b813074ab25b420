// Today as the interface sees it: the calendar day in the browser's time zone (Europe/Zurich in the
// journeys), which differs from the test runner's day around midnight.
import type { Page } from '@playwright/test';

export async function browserToday(page: Page): Promise<{ year: number; month: number; day: number }> {
  return page.evaluate(() => {
    const d = new Date();
    return { year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate() };
  });
}

/** Today in the browser's time zone as "yyyy-MM-dd". */
export async function browserTodayText(page: Page): Promise<string> {
  const t = await browserToday(page);
  return `${t.year}-${String(t.month).padStart(2, '0')}-${String(t.day).padStart(2, '0')}`;
}
