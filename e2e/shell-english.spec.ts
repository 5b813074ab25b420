// Opens every page of both editions in English and lists the German texts still on screen: in the
// page, in what the charts draw on their canvas, in German date patterns, in the search results
// and in words that read as English but are German false friends here.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';
import { ShellPage } from './pages/shell';
import { signInThroughService } from './pages/service-session';

const tables = readdirSync('assets/i18n')
  .filter((f) => f.endsWith('.json'))
  .map((f) => JSON.parse(readFileSync(join('assets/i18n', f), 'utf8')) as Record<string, { en?: string }>);
/** German keys whose English differs: seeing one of them on screen means it went untranslated. */
const germanKeys = new Set(tables.flatMap((t) => Object.entries(t).filter(([k, v]) => v.en && v.en !== k).map(([k]) => k)));
const GERMAN_HINT = /[äöüÄÖÜß]|\b(und|oder|der|die|das|den|dem|des|ein|eine|einen|nicht|keine?|für|mit|von|bei|Sie|Ihr|Ihre|wird|werden|ist|sind|noch|bitte|Neue?r?|bearbeiten|löschen|Speichern|Abbrechen|Konto|Seite)\b/;

/** German words an untranslated (or badly translated) English text keeps: "Depot", an eyebrow "PROVISION". */
const FALSE_FRIEND = /\b(Depot|DEPOT|Provision|PROVISION)\b/;
/** A German date pattern: the day with a point before a month name, "12. DECEMBER", "25. Dec". */
const GERMAN_DATE = /\b\d{1,2}\. ?(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)/i;
/** The German initials of low and close in a chart's price legend. */
const GERMAN_INITIALS = new Set(['T', 'S']);

function looksGerman(text: string): boolean {
  return germanKeys.has(text) || GERMAN_HINT.test(text) || FALSE_FRIEND.test(text) || GERMAN_DATE.test(text);
}

test('every page of both editions in English shows no German interface text', async ({ page, request }) => {
  test.setTimeout(240_000);
  const shell = new ShellPage(page);
  // What the charts draw on their canvas never reaches the page's text: record it as it is drawn.
  await page.addInitScript(() => {
    const drawn = new Set<string>();
    (window as unknown as { __canvasTexts: Set<string> }).__canvasTexts = drawn;
    const fillText = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (text: string, x: number, y: number, maxWidth?: number) {
      drawn.add(String(text).trim());
      return maxWidth === undefined ? fillText.call(this, text, x, y) : fillText.call(this, text, x, y, maxWidth);
    };
  });
  await shell.open('?lang=en');
  await shell.loadSample();
  // Names the user entered (here: the sample document's) are data, not interface text.
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') !== null)).toBe(true);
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
    // Parts marked as not to be translated hold the user's names, but also texts the views
    // translate themselves (dates, summaries): those are read too, with the stricter checks only.
    const texts = await page.evaluate(() => {
      const out: { text: string; own: boolean }[] = [];
      const skip = (el: Element | null) => !el || el.closest('script, style, textarea, code, pre') !== null;
      const own = (el: Element | null) => !!el && el.closest('[translate="no"]') !== null;
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const t = (n.textContent ?? '').trim();
        if (t && /[A-Za-zÄÖÜäöüß]/.test(t) && !skip(n.parentElement)) out.push({ text: t, own: own(n.parentElement) });
      }
      for (const el of Array.from(document.body.querySelectorAll('[placeholder], [title], [aria-label]'))) {
        if (skip(el)) continue;
        for (const a of ['placeholder', 'title', 'aria-label']) {
          const v = el.getAttribute(a)?.trim();
          if (v) out.push({ text: v, own: own(el) });
        }
      }
      return out;
    });
    const drawn = await page.evaluate(() => {
      const set = (window as unknown as { __canvasTexts: Set<string> }).__canvasTexts;
      const out = [...set];
      set.clear();
      return out;
    });
    const note = (t: string, w: string) => {
      if (!found.has(t)) found.set(t, new Set());
      found.get(t)!.add(w);
    };
    for (const { text, own } of texts) {
      // A line of facts ("Aktie · SW · CHF", "Lebensmittel · Privatkonto") is checked part by part.
      const parts = [text, ...text.split(' · ').map((p) => p.trim())].filter((p) => p !== '' && !userData.has(p));
      if (parts.some((p) => (own ? germanKeys.has(p) || FALSE_FRIEND.test(p) || GERMAN_DATE.test(p) : looksGerman(p)))) note(text, where);
    }
    for (const t of drawn) if (!userData.has(t) && (looksGerman(t) || GERMAN_INITIALS.has(t))) note(t, `${where}, drawn on a chart`);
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
  await page.keyboard.press('Escape');

  // Signed in, the private edition's pages show market values and the search its results.
  await shell.sidebar.locator('.edition-tab', { hasText: 'PRIVATE' }).click();
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"edition":"privat"');
  await signInThroughService(page, request, 'english');
  await expect(shell.sidebar).toBeVisible();
  for (const key of ['start', 'wealth', 'portfolio']) {
    await shell.go(key);
    await collect(`signed in/${key}`);
  }
  const search = shell.content.getByRole('combobox').first();
  await search.fill('a');
  await expect(shell.content.getByRole('option').first()).toBeVisible({ timeout: 15_000 });
  await collect('signed in/portfolio search');

  const report = [...found].map(([text, where]) => `${JSON.stringify(text)}  (${[...where].slice(0, 4).join(', ')})`);
  expect(report, `German texts left untranslated with ?lang=en:\n${report.join('\n')}`).toEqual([]);
});
