// Write a script in the editor, see it checked while typing, apply it to the backtest, see its
// trades and its lines on the price chart.
import { expect, test } from '@playwright/test';
import { BacktestPage } from './pages/backtest';
import { signInThroughService } from './pages/service-session';
import { ShellPage } from './pages/shell';

test('write a script, apply it, backtest it and see its trades', async ({ page, request }) => {
  const shell = new ShellPage(page);
  const errors = shell.watchErrors();
  await shell.open();
  await shell.startFresh();
  await shell.switchEdition('BUSINESS');
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"edition":"business"');
  await signInThroughService(page, request, 'skript');
  await shell.go('backtest');

  const bt = new BacktestPage(page);
  await expect(bt.figure('Anzahl Trades')).toBeVisible();
  await page.locator('.bt-bottom').evaluate((el) => el.previousElementSibling?.scrollIntoView());
  await page.screenshot({ path: 'build/e2e/results/backtest-sma.png' });
  await bt.chooseStrategy('Eigenes Skript');
  await expect(bt.scriptError).toHaveText('Noch kein Skript – legen Sie eines an.');

  await page.getByRole('button', { name: 'Skript schreiben' }).click();
  await expect(bt.editor).toBeVisible();
  await expect(bt.editorName).toHaveValue('Mein Indikator');
  await expect(bt.editorStatus).toContainText('In Ordnung · 2 Linien im Chart, 1 im Fenster');

  // A mistake shows the error with its line and keeps the script from being saved.
  await bt.typeCode('schnell = sma(close, 10)\nlangsam = sma(close, 30\n');
  await expect(bt.editorStatus).toHaveText('Zeile 2: «)» erwartet, gefunden «Zeilenende»');
  await expect(bt.editor.getByRole('button', { name: 'Speichern und anwenden' })).toBeDisabled();

  await bt.typeCode(
    'schnell = sma(close, 10)\nlangsam = sma(close, 30)\nplot(schnell, "Schnell", "gold")\nplot(langsam, "Langsam", "blau")\nbuy(crossover(schnell, langsam))\nsell(crossunder(schnell, langsam))',
  );
  await expect(bt.editorStatus).toContainText('In Ordnung · 2 Linien im Chart, 0 im Fenster,');
  await bt.editorName.fill('  SMA-Kreuz  ');
  await bt.saveAndApply();
  await expect(shell.toasts.filter({ hasText: 'Skript gespeichert' })).toBeVisible();

  await expect(bt.scriptChoice).toHaveText('SMA-Kreuz');
  await expect(bt.scriptError).toHaveCount(0);
  await expect(bt.trades.first()).toBeVisible();
  const count = Number(await bt.figure('Anzahl Trades').textContent());
  expect(count).toBeGreaterThan(0);
  await expect(bt.trades).toHaveCount(count);

  // The saved script is in the document, and opening the editor again shows it.
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"name":"SMA-Kreuz"');
  await page.getByRole('button', { name: 'Bearbeiten' }).click();
  await expect(bt.editorName).toHaveValue('SMA-Kreuz');
  await expect(bt.editor.getByRole('button', { name: 'SMA-Kreuz' })).toHaveAttribute('aria-current', 'true');
  await page.screenshot({ path: 'build/e2e/results/script-editor.png' });
  await page.keyboard.press('Escape');
  await expect(bt.editor).toBeHidden();
  await page.screenshot({ path: 'build/e2e/results/backtest-script.png', fullPage: true });
  await page.locator('.bt-bottom').scrollIntoViewIfNeeded();
  await page.screenshot({ path: 'build/e2e/results/backtest-bottom.png' });
  await page.locator('.bt-bottom').evaluate((el) => el.previousElementSibling?.scrollIntoView());
  await page.screenshot({ path: 'build/e2e/results/backtest-signals.png' });

  // A position still held at the end is listed as open; sell signals alone never buy.
  await page.getByRole('button', { name: 'Bearbeiten' }).click();
  await bt.editorCode.fill('buy(bar_index == 40)');
  await bt.saveAndApply();
  await expect(bt.trades).toHaveCount(1);
  await expect(bt.trades.first().locator('td').nth(2)).toHaveText('offen');
  await expect(bt.trades.first().locator('td').nth(3)).toHaveText('\u2013');
  await expect(bt.figure('Anzahl Trades')).toHaveText('1');
  await page.getByRole('button', { name: 'Bearbeiten' }).click();
  await bt.editorCode.fill('sell(1)');
  await bt.saveAndApply();
  await expect(bt.scriptError).toHaveText('Das Skript erzeugt keine buy()-Signale.');
  await expect(bt.figure('Zeit im Markt')).toHaveText('0 %');
  expect(errors).toEqual([]);
});
