// Against the real service: add an indicator to the shared list, draw a trend line on the chart
// and find both again after a restart.
import { expect, test } from '@playwright/test';
import { ChartPanelModel, ChartsPageModel, signedInBusiness } from './pages/charts';

test('add an indicator, draw a trend line and see both again after a restart', async ({ page, request }) => {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const shell = await signedInBusiness(page, request, 'drawing');
  await shell.go('charts');
  const charts = new ChartsPageModel(page);
  const panel = new ChartPanelModel(charts.cell(1));
  await panel.waitForChart();

  await panel.addIndicator('RSI');
  await expect(panel.chip('RSI 14')).toBeVisible();
  await panel.drawTrendLine();
  await expect(panel.root.getByRole('button', { name: 'Letzte Zeichnung entfernen' })).toBeVisible();
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"kind":"trend"');

  await page.reload();
  await shell.go('charts');
  await panel.waitForChart();
  await expect(panel.chip('RSI 14')).toBeVisible();
  await expect(panel.root.getByRole('button', { name: 'Letzte Zeichnung entfernen' })).toBeVisible();
  // The line is hit where it was drawn: the pointer turns into a hand over it.
  const box = (await panel.canvas().boundingBox())!;
  await page.mouse.move(box.x + box.width * 0.45, box.y + 200);
  await expect(panel.canvas()).toHaveCSS('cursor', 'pointer');
  expect(errors).toEqual([]);
});
