// Walks the navigation of both editions (the trees, the account and the settings) and checks
// every page it finds against the WCAG 2.1 A and AA rules with axe-core, contrast included. New
// pages are checked as soon as the trees list them. A failure names the page and the rule.
import AxeBuilder from '@axe-core/playwright';
import { expect, test, type Page } from '@playwright/test';
import { animationsDone, ShellPage } from './pages/shell';

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

async function violations(page: Page, where: string): Promise<string[]> {
  await animationsDone(page);
  const result = await new AxeBuilder({ page }).withTags(TAGS).analyze();
  const found = result.violations.flatMap((v) =>
    v.nodes.slice(0, 3).map((n) => `${where}: ${v.id} (${v.impact ?? '?'}) at ${n.target.join(' ')}: ${v.help}`),
  );
  console.log(`${where}: ${found.length === 0 ? 'passes' : found.join('\n  ')}`);
  return found;
}

test('every page of both editions passes the WCAG 2.1 AA rules', async ({ page }) => {
  // axe takes its time over a large page on a busy machine.
  test.setTimeout(1_200_000);
  const shell = new ShellPage(page);
  await shell.open();
  // The welcome screen fades in once the animation engine has loaded after the first paint; until
  // then it stands at its starting opacity with no animation running.
  await expect(page.locator('.welcome')).toHaveCSS('opacity', '1');
  const found: string[] = [...(await violations(page, 'welcome'))];
  await shell.loadSample();

  for (const edition of ['PRIVAT', 'BUSINESS'] as const) {
    await shell.switchEdition(edition);
    const keys = await shell.sidebar.locator('button.nav-item').evaluateAll((b) => b.map((x) => x.getAttribute('data-page')!));
    for (const key of keys) {
      await shell.go(key);
      found.push(...(await violations(page, `${edition.toLowerCase()}/${key}`)));
    }
  }
  await page.keyboard.press('Control+n');
  await expect(shell.dialogs).toBeVisible();
  found.push(...(await violations(page, 'booking editor')));

  expect(found, `Accessibility violations:\n${found.join('\n')}`).toEqual([]);
});
