// The shell inside the desktop host, with the host's page channel played by a stand-in: window
// controls, drag and edge resize, and backup files through the native dialogs.
import { expect, test } from '@playwright/test';
import { browserTodayText } from './pages/browser-today';
import { hostCalls, hostFiles, installFakeHost } from './pages/fake-host';
import { SettingsPage } from './pages/settings';
import { ShellPage } from './pages/shell';

test('window controls, drag regions, edge zones and the maximise state', async ({ page }) => {
  await installFakeHost(page);
  const shell = new ShellPage(page);
  await shell.open();
  const strip = page.locator('.window-strip');
  await expect(strip).toBeVisible(); // also on the welcome screen
  await shell.loadSample();

  await strip.getByRole('button', { name: 'Minimieren' }).click();
  await strip.getByRole('button', { name: 'Maximieren' }).click();
  await strip.getByRole('button', { name: 'Schliessen' }).click();
  const commands = (await hostCalls(page)).map((c) => c.command).filter((c) => c.startsWith('window_'));
  expect(commands).toEqual(['window_is_maximized', 'window_minimize', 'window_toggle_maximize', 'window_close']);

  // Pressing on the sidebar's empty parts or the strip drags the window; pressing a control does not.
  await page.locator('.wordmark').dispatchEvent('mousedown', { button: 0, detail: 1 });
  await shell.navItem('report').dispatchEvent('mousedown', { button: 0, detail: 1 });
  await strip.dispatchEvent('mousedown', { button: 0, detail: 1 });
  expect(await hostCalls(page, 'window_start_drag')).toHaveLength(2);

  for (const edge of ['n', 'se', 'w']) {
    await page.locator(`.window-edge[data-edge="${edge}"]`).dispatchEvent('mousedown', { button: 0 });
  }
  expect((await hostCalls(page, 'window_start_resize')).map((c) => c.args.edge)).toEqual(['n', 'se', 'w']);

  const maximise = strip.getByRole('button', { name: 'Maximieren' });
  await expect(maximise).toHaveAttribute('data-maximized', 'false');
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('kestrel:resized', { detail: { maximized: true } })));
  await expect(maximise).toHaveAttribute('data-maximized', 'true');
  await expect(page.locator('.window-edge')).toHaveCount(0); // a maximised window has no edges to pull
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('kestrel:resized', { detail: { maximized: false } })));
  await expect(maximise).toHaveAttribute('data-maximized', 'false');
  await expect(page.locator('.window-edge')).toHaveCount(8);
});

test('backup through the native dialogs: file name, filter, data file location and a byte-order mark', async ({ page }) => {
  await installFakeHost(page, { files: { '/home/anna/old.json': '' } });
  const shell = new ShellPage(page);
  const settings = new SettingsPage(page, shell);
  await shell.open();
  await shell.loadSample();
  await settings.open();
  await expect(page.getByTestId('data-location')).toHaveText('/home/anna/.local/share/kestrel/orlan-data.json');

  await page.getByRole('button', { name: 'Backup exportieren' }).click();
  await expect(shell.toast('Backup gespeichert')).toBeVisible();
  expect((await hostCalls(page, 'dialog_save'))[0].args).toEqual({
    defaultName: `kestrel-backup-${await browserTodayText(page)}.json`,
    filterName: 'Kestrel-Backup',
    extensions: ['json'],
  });
  const written = (await hostFiles(page))['/home/anna/backup.json'];
  const backup = JSON.parse(written) as { accounts: { id: string }[] };
  expect(backup.accounts).toHaveLength(5);

  // The restore reads the file the open dialog chose; a byte-order mark in front is no obstacle.
  await page.evaluate((text) => {
    (window as unknown as { __files: Record<string, string> }).__files['/home/anna/old.json'] = '\ufeff' + text;
  }, JSON.stringify({ ...backup, accounts: backup.accounts.slice(0, 2) }));
  await page.getByRole('button', { name: 'Backup wiederherstellen', exact: true }).click();
  // The dialog code loads on first use, so the call comes a moment after the click.
  await expect.poll(async () => (await hostCalls(page, 'dialog_open'))[0]?.args).toEqual({ filterName: 'Kestrel-Backup', extensions: ['json'] });
  await shell.dialog('Backup wiederherstellen?').getByRole('button', { name: 'Wiederherstellen' }).click();
  await expect(shell.toast('Backup wiederhergestellt')).toBeVisible();
  await expect.poll(async () => {
    const saved = await page.evaluate(() => sessionStorage.getItem('fake-host-data'));
    return (JSON.parse(saved ?? '{}') as { accounts?: unknown[] }).accounts?.length;
  }).toBe(2);
});

test('a cancelled save dialog writes nothing and says nothing', async ({ page }) => {
  await installFakeHost(page, { savePath: null });
  const shell = new ShellPage(page);
  const settings = new SettingsPage(page, shell);
  await shell.open();
  await shell.loadSample();
  await settings.open();
  await page.getByRole('button', { name: 'Backup exportieren' }).click();
  await expect.poll(() => hostCalls(page, 'dialog_save').then((c) => c.length)).toBe(1);
  await page.waitForTimeout(300);
  expect(await hostCalls(page, 'write_text_file')).toEqual([]);
  await expect(shell.toasts).toHaveCount(0);
});
