// Page model of the application frame: welcome screen, sidebar, dialogs and toasts.
import { expect, type Locator, type Page } from '@playwright/test';

/**
 * Waits until every entrance animation and transition on the page has finished (endless ones, such
 * as a spinner, do not count): axe measures colours, and scans read texts, as they are painted.
 */
export async function animationsDone(page: Page): Promise<void> {
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().endTime === Infinity),
  );
}

export class ShellPage {
  readonly sidebar: Locator;
  readonly content: Locator;
  readonly dialogs: Locator;
  readonly toasts: Locator;

  constructor(readonly page: Page) {
    this.sidebar = page.locator('aside.sidebar');
    this.content = page.locator('main.content');
    this.dialogs = page.getByRole('dialog');
    this.toasts = page.locator('.toasts .toast');
  }

  /** Collects uncaught page errors so a journey can assert that nothing broke. */
  watchErrors(): string[] {
    const errors: string[] = [];
    this.page.on('pageerror', (e) => errors.push(e.message));
    return errors;
  }

  async open(query = ''): Promise<void> {
    await this.page.goto('/' + query);
  }

  async startFresh(): Promise<void> {
    await this.page.locator('.welcome-actions .btn.primary').click();
    await expect(this.sidebar).toBeVisible();
  }

  async loadSample(): Promise<void> {
    await this.page.locator('.welcome-actions .btn.ghost').click();
    await expect(this.sidebar).toBeVisible();
  }

  navItem(pageKey: string): Locator {
    return this.sidebar.locator(`button.nav-item[data-page="${pageKey}"]`);
  }

  async go(pageKey: string): Promise<void> {
    await this.navItem(pageKey).click();
    await expect(this.content).toHaveAttribute('data-page', pageKey);
  }

  editionTab(label: 'PRIVAT' | 'BUSINESS'): Locator {
    return this.sidebar.getByRole('tab', { name: label });
  }

  async switchEdition(label: 'PRIVAT' | 'BUSINESS'): Promise<void> {
    await this.editionTab(label).click();
    await expect(this.editionTab(label)).toHaveAttribute('aria-selected', 'true');
  }

  /** The visible navigation tree as [group title or '', item labels]. */
  async tree(): Promise<string[][]> {
    return this.sidebar.locator('nav .nav-group').evaluateAll((groups) =>
      groups.map((g) => [
        g.querySelector('.nav-group-title')?.textContent ?? '',
        ...Array.from(g.querySelectorAll('.nav-item')).map((b) => b.textContent ?? ''),
      ]),
    );
  }

  dialog(title: string): Locator {
    return this.dialogs.filter({ has: this.page.getByRole('heading', { name: title, exact: true }) });
  }

  toast(text: string | RegExp): Locator {
    return this.toasts.filter({ hasText: text });
  }
}
