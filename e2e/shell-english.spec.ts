// Opens every page of both editions in English and lists the German texts still on screen.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';
import { ShellPage } from './pages/shell';

const tables = readdirSync('assets/i18n')
  .filter((f) => f.endsWith('.json'))
  .map((f) => JSON.parse(readFileSync(join('assets/i18n', f), 'utf8')) as Record<string, { en?: string }>);
/** German keys whose English differs: seeing one of them on screen means it went untranslated. */
const germanKeys = new Set(tables.flatMap((t) => Object.entries(t).filter(([k, v]) => v.en && v.en !== k).map(([k]) => k)));
const GERMAN_HINT = /[äöüÄÖÜß]|\b(und|oder|der|die|das|den|dem|des|ein|eine|einen|nicht|keine?|für|mit|von|bei|Sie|Ihr|Ihre|wird|werden|ist|sind|noch|bitte|Neue?r?|bearbeiten|löschen|Speichern|Abbrechen|Konto|Seite)\b/;

function looksGerman(text: string): boolean {
  return germanKeys.has(text) || GERMAN_HINT.test(text);
}

test('every page of both editions in English shows no German interface text', async ({ page }) => {
  test.setTimeout(180_000);
  const shell = new ShellPage(page);
  await shell.open('?lang=en');
  await shell.loadSample();
  // Names the user entered (here: the sample document's) are data, not interface text.
  const data = await page.evaluate(() => {
    const doc = JSON.parse(localStorage.getItem('orlan-data') ?? '{}') as Record<string, { name?: string; payee?: string; note?: string }[]>;
    const out: string[] = [];
    for (const key of ['accounts', 'categories', 'transactions', 'recurring', 'positions', 'assets', 'alerts', 'watchlists']) {
      for (const r of doc[key] ?? []) for (const v of [r.name, r.payee, r.note]) if (v) out.push(v);
    }
    return out;
  });
  const userData = new Set(data);
  const found = new Map<string, Set<string>>();

  const collect = async (where: string) => {
    await page.waitForTimeout(300);
    const texts = await page.evaluate(() => {
      const out: string[] = [];
      const skip = (el: Element | null) => !el || el.closest('[translate="no"], script, style, textarea, code, pre') !== null;
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const t = (n.textContent ?? '').trim();
        if (t && /[A-Za-zÄÖÜäöüß]/.test(t) && !skip(n.parentElement)) out.push(t);
      }
      for (const el of Array.from(document.body.querySelectorAll('[placeholder], [title], [aria-label]'))) {
        if (skip(el)) continue;
        for (const a of ['placeholder', 'title', 'aria-label']) {
          const v = el.getAttribute(a)?.trim();
          if (v) out.push(v);
        }
      }
      return out;
    });
    for (const t of texts) {
      if (userData.has(t) || !looksGerman(t)) continue;
      if (!found.has(t)) found.set(t, new Set());
      found.get(t)!.add(where);
    }
  };

  for (const edition of ['PRIVAT', 'BUSINESS'] as const) {
    const tab = shell.sidebar.locator('.edition-tab', { hasText: edition === 'PRIVAT' ? 'PRIVATE' : 'BUSINESS' });
    await tab.click();
    const keys = await shell.sidebar.locator('button.nav-item').evaluateAll((b) => b.map((x) => x.getAttribute('data-page')!));
    for (const key of keys) {
      await shell.go(key);
      await collect(`${edition.toLowerCase()}/${key}`);
    }
  }
  await page.keyboard.press('Control+n');
  await collect('booking editor');

  const report = [...found].map(([text, where]) => `${JSON.stringify(text)}  (${[...where].slice(0, 4).join(', ')})`);
  expect(report, `German texts left untranslated with ?lang=en:\n${report.join('\n')}`).toEqual([]);
});
