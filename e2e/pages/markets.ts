// Page model of the market and research pages of the business edition, signed in.
import { expect, type APIRequestContext, type Locator, type Page } from '@playwright/test';
import { ShellPage } from './shell';
import { signInThroughService } from './service-session';

export class MarketsPages {
  readonly shell: ShellPage;
  readonly content: Locator;

  constructor(readonly page: Page) {
    this.shell = new ShellPage(page);
    this.content = this.shell.content;
  }

  /** A fresh business document, signed in through the service. */
  async openSignedIn(request: APIRequestContext): Promise<void> {
    await this.shell.open();
    await this.shell.startFresh();
    await this.shell.switchEdition('BUSINESS');
    await expect.poll(() => this.page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"edition":"business"');
    await signInThroughService(this.page, request, 'maerkte');
    await expect(this.shell.sidebar).toBeVisible();
  }

  row(symbol: string): Locator {
    return this.content.locator(`tr[data-symbol="${symbol}"]`);
  }

  /** Collects console errors besides uncaught page errors. */
  watchConsole(): string[] {
    const errors = this.shell.watchErrors();
    this.page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
    });
    return errors;
  }
}
