// Walks every page of both editions in English and lists the German texts left on screen. A text
// that the tables translate but the page still shows in German fails the journey (the page
// translator missed it); German texts without a table entry are listed for the translators.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test, type Page } from '@playwright/test';

type Table = Record<string, { en?: string }>;

const dir = join(process.cwd(), 'assets', 'i18n');
const english = new Map<string, string>();
for (const file of readdirSync(dir).filter((f) => f.endsWith('.json'))) {
  const table = JSON.parse(readFileSync(join(dir, file), 'utf8')) as Table;
  for (const [key, entry] of Object.entries(table)) if (entry.en && entry.en !== key) english.set(key, entry.en);
}

const GERMAN_HINT = /[äöüßÄÖÜ]|\b(und|oder|nicht|keine?|mit|für|bitte|noch|Sie|Ihre?|der|die|das|den|dem|ist|wird|werden|zum|zur|vom|bei|aus|nach|über)\b/;

/** The visible texts and text attributes outside the parts marked as not to be translated. */
function visibleTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const out: string[] = [];
    const skip = new Set(['SCRIPT', 'STYLE', 'TEXTAREA', 'CODE', 'PRE']);
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (n.nodeType === Node.TEXT_NODE) {
        const parent = n.parentElement;
        if (!parent || skip.has(parent.tagName) || parent.closest('[translate="no"]')) continue;
        const text = (n.textContent ?? '').trim();
        if (text) out.push(text);
      } else {
        const el = n as Element;
        if (el.closest('[translate="no"]')) continue;
        for (const a of ['placeholder', 'title', 'aria-label']) {
          const v = el.getAttribute(a)?.trim();
          if (v) out.push(v);
        }
      }
    }
    return out;
  });
}

test('every page in English: nothing the tables know stays German', async ({ page }) => {
  test.setTimeout(240_000);
  const missed = new Map<string, Set<string>>();
  const unknown = new Map<string, Set<string>>();
  const note = (map: Map<string, Set<string>>, text: string, where: string) => {
    if (!map.has(text)) map.set(text, new Set());
    map.get(text)!.add(where);
  };
  const scan = async (where: string) => {
    await page.waitForTimeout(400);
    for (const text of await visibleTexts(page)) {
      if (english.has(text)) note(missed, text, where);
      else if (GERMAN_HINT.test(text)) note(unknown, text, where);
    }
  };

  await page.goto('/?lang=en');
  await page.waitForLoadState('networkidle');
  expect(await page.evaluate(() => document.documentElement.lang)).toBe('en');
  await scan('welcome');
  const example = english.get('Beispiel ansehen') ?? 'Beispiel ansehen';
  const demo = page.getByRole('button', { name: example, exact: false });
  if (await demo.count()) await demo.first().click();

  let visited = 0;
  const editions = page.getByRole('tab');
  const editionCount = Math.max(1, await editions.count());
  for (let e = 0; e < editionCount; e++) {
    if (await editions.count()) await editions.nth(e).click();
    const pages = page.locator('[data-page]');
    const keys = await pages.evaluateAll((els) => els.map((el) => el.getAttribute('data-page') ?? ''));
    for (const key of new Set(keys)) {
      const target = page.locator(`[data-page="${key}"]`).first();
      if (!(await target.isVisible())) continue;
      await target.click();
      await scan(`${e === 0 ? 'private' : 'business'}/${key}`);
      visited++;
    }
  }

  console.log(`pages walked in English: ${visited}`);
  const list = (map: Map<string, Set<string>>) =>
    [...map].map(([text, where]) => `${JSON.stringify(text)} on ${[...where].join(', ')}`).join('\n');
  if (unknown.size > 0) {
    test.info().annotations.push({ type: 'German text without translation', description: list(unknown) });
    console.log(`German texts without a table entry (${unknown.size}):\n${list(unknown)}`);
  }
  expect(list(missed), 'texts the tables translate but the page shows in German').toBe('');
});
