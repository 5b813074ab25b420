// Signed in, the market page finds Nestlé by keyboard, opens its security page and says that
// the figures are demonstration data.
import { expect, test } from '@playwright/test';
import { ShellPage } from './pages/shell';
import { signInThroughService } from './pages/service-session';

test('signed in, search Nestlé with the keyboard, pick it and see the demo badge', async ({ page, request }) => {
  const shell = new ShellPage(page);
  const errors = shell.watchErrors();

  // Start a document, then sign it in the way the account page leaves it: the token in the
  // secret store and the account in the device state.
  await shell.open();
  await shell.startFresh();
  await shell.switchEdition('BUSINESS');
  await expect
    .poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? ''))
    .toContain('"edition":"business"');
  await signInThroughService(page, request, 'markt');
  await expect(shell.sidebar).toBeVisible();

  await shell.go('markets');

  await page.keyboard.press('Control+K');
  const box = shell.content.getByRole('combobox');
  await expect(box).toBeFocused();
  await page.keyboard.type('Nestlé');
  const first = shell.content.getByRole('option').first();
  await expect(first).toContainText('NESN.SW');
  await expect(first).toHaveAttribute('aria-selected', 'true');
  await expect(shell.content.locator('.demo-badge')).toHaveText('DEMODATEN');
  await page.keyboard.press('Enter');
  await expect(shell.content).toHaveAttribute('data-page', 'security');
  expect(errors).toEqual([]);
});
