// The interface language. The interface is written in German; for English, French and Italian the
// translation tables (one JSON file per area in assets/i18n, keyed by the German text) are merged
// into one lookup, and a page translator replaces German texts in the rendered page as it changes.
import type { LanguageCode } from './types';

export interface Language {
  readonly code: LanguageCode;
  readonly label: string;
  /** Locale tag for the platform's own date formatting. */
  readonly locale: string;
}

export const languages: readonly Language[] = [
  { code: 'de', label: 'Deutsch', locale: 'de-CH' },
  { code: 'en', label: 'English', locale: 'en-GB' },
  { code: 'fr', label: 'Français', locale: 'fr-CH' },
  { code: 'it', label: 'Italiano', locale: 'it-CH' },
];

export const LANGUAGE_STORAGE_KEY = 'kestrel-lang';

const isLanguageCode = (v: unknown): v is LanguageCode => languages.some((l) => l.code === v);

/** The language of a page load: the `lang` parameter, then the stored choice, then the browser's language. */
export function chooseLanguage(input: { query?: string | null; stored?: string | null; browser?: string | null }): LanguageCode {
  if (isLanguageCode(input.query)) return input.query;
  if (isLanguageCode(input.stored)) return input.stored;
  const prefix = (input.browser ?? '').slice(0, 2).toLowerCase();
  return prefix === 'en' || prefix === 'fr' || prefix === 'it' ? prefix : 'de';
}

function readStoredLanguage(): string | null {
  try {
    return globalThis.localStorage?.getItem(LANGUAGE_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

function detectLanguage(): LanguageCode {
  if (typeof window === 'undefined') return 'de';
  let query: string | null = null;
  try {
    query = new URLSearchParams(window.location.search).get('lang');
  } catch {
    query = null;
  }
  return chooseLanguage({ query, stored: readStoredLanguage(), browser: globalThis.navigator?.language });
}

/** Fixed for the whole page load; `setLanguage` reloads the page. */
export const activeLanguage: LanguageCode = detectLanguage();

/** One area's table: German text → translations. */
export type TranslationFile = Readonly<Record<string, Readonly<Partial<Record<LanguageCode, string>>>>>;

/** Merges the areas' tables into one lookup for a language (German texts without entry are left out). */
export function buildTable(files: Iterable<TranslationFile>, language: LanguageCode): Map<string, string> {
  const table = new Map<string, string>();
  if (language === 'de') return table;
  for (const file of files) {
    for (const [key, entry] of Object.entries(file)) {
      const text = entry?.[language];
      if (typeof text === 'string' && text !== '') table.set(key, text);
    }
  }
  return table;
}

interface Template {
  readonly pattern: RegExp;
  /** The placeholder numbers in the order in which they occur in the key. */
  readonly order: readonly number[];
  readonly translation: string;
}

const PLACEHOLDER = /\{(\d+)\}/g;
const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const isUpperCase = (s: string) => s.toUpperCase() === s && s.toLowerCase() !== s;
const MEMO_LIMIT = 50_000;

/** A memoised lookup over a table: exact key, then the upper-case index, then the templates. */
export function createTranslator(table: ReadonlyMap<string, string>): (text: string) => string {
  if (table.size === 0) return (text) => text;
  const upper = new Map<string, string>();
  const templates: Template[] = [];
  for (const [key, translation] of table) {
    const k = key.toUpperCase();
    if (!upper.has(k)) upper.set(k, translation.toUpperCase());
    const order: number[] = [];
    let source = '';
    let last = 0;
    for (const m of key.matchAll(PLACEHOLDER)) {
      source += escapeRegExp(key.slice(last, m.index)) + '([\\s\\S]*?)';
      order.push(Number(m[1]));
      last = m.index + m[0].length;
    }
    if (order.length === 0) continue;
    source = `^${source}${escapeRegExp(key.slice(last))}$`;
    templates.push({ pattern: new RegExp(source), order, translation });
  }
  templates.sort((a, b) => b.pattern.source.length - a.pattern.source.length);

  const memo = new Map<string, string>();

  function lookup(text: string): string {
    if (text === '') return text;
    const exact = table.get(text);
    if (exact !== undefined) return exact;
    if (isUpperCase(text)) {
      const up = upper.get(text);
      if (up !== undefined) return up;
    }
    for (const t of templates) {
      const m = t.pattern.exec(text);
      if (!m) continue;
      return t.translation.replace(PLACEHOLDER, (whole, n: string) => {
        const i = t.order.indexOf(Number(n));
        if (i < 0) return whole;
        const captured = m[i + 1] ?? '';
        const inner = captured.trim();
        // A captured part may itself be a German text ("März", or a shorter template's text).
        if (inner === '' || inner.length >= text.length) return captured;
        const tr = translateText(inner);
        return tr === inner ? captured : captured.replace(inner, tr);
      });
    }
    return text;
  }

  function translateText(text: string): string {
    const hit = memo.get(text);
    if (hit !== undefined) return hit;
    const result = lookup(text);
    if (memo.size >= MEMO_LIMIT) memo.clear();
    memo.set(text, result);
    return result;
  }

  return translateText;
}

// The tables hold every language and are loaded only when one is needed: a German start does not
// fetch or parse them before its first paint.
const translationFiles = import.meta.glob<TranslationFile>('../../assets/i18n/*.json', { import: 'default' });

let activeTranslator = (text: string) => text;

/** Loads the tables of the active language; the interface renders once this has settled. */
export async function loadTranslations(): Promise<void> {
  if (activeLanguage === 'de') return;
  const files = await Promise.all(Object.values(translationFiles).map((load) => load()));
  activeTranslator = createTranslator(buildTable(files, activeLanguage));
}

/** The text in the active language; the text itself when there is no translation. */
export function translate(text: string): string {
  if (activeLanguage === 'de' || !text) return text;
  return activeTranslator(text);
}

/** Stores the choice and starts the interface again in that language. */
export function setLanguage(code: LanguageCode): void {
  try {
    globalThis.localStorage?.setItem(LANGUAGE_STORAGE_KEY, code);
  } catch {
    // Without storage the browser's language applies at the next start.
  }
  window.location.reload();
}

// ---- The page translator ----

const HAS_LETTER = /[A-Za-zÄÖÜäöüß]/;
/** Elements whose whole content stays as it is. */
const SKIP_SUBTREE = new Set(['SCRIPT', 'STYLE', 'TEXTAREA', 'INPUT', 'CODE', 'PRE']);
/** Parents whose direct text stays as it is (a choice element's options are still reached). */
const SKIP_TEXT_PARENT = new Set([...SKIP_SUBTREE, 'SELECT']);
const ATTRIBUTES = ['placeholder', 'title', 'aria-label'] as const;
const NO_TRANSLATE = '[translate="no"]';

const tagOf = (el: Element) => el.tagName.toUpperCase();

/**
 * Translates `root` and keeps translating whatever changes inside it. Returns a function that
 * stops watching.
 */
export function translatePage(root: Element, tr: (text: string) => string): () => void {
  // What the translator itself wrote, so that its own changes are not translated a second time.
  const writtenText = new WeakMap<Text, string>();
  const writtenAttr = new WeakMap<Element, Map<string, string>>();

  function textNode(node: Text): void {
    const raw = node.data;
    if (writtenText.get(node) === raw || !HAS_LETTER.test(raw)) return;
    const parent = node.parentElement;
    if (!parent || SKIP_TEXT_PARENT.has(tagOf(parent)) || parent.closest(NO_TRANSLATE)) return;
    const trimmed = raw.trim();
    const translated = tr(trimmed);
    if (translated === trimmed) return;
    const next = raw.replace(trimmed, () => translated);
    writtenText.set(node, next);
    node.data = next;
  }

  function element(el: Element): void {
    if (el.closest(NO_TRANSLATE)) return;
    for (const name of ATTRIBUTES) {
      const value = el.getAttribute(name);
      if (value === null || writtenAttr.get(el)?.get(name) === value) continue;
      const trimmed = value.trim();
      if (trimmed === '') continue;
      const translated = tr(trimmed);
      if (translated === trimmed) continue;
      let written = writtenAttr.get(el);
      if (!written) writtenAttr.set(el, (written = new Map()));
      written.set(name, translated);
      el.setAttribute(name, translated);
    }
  }

  function subtree(node: Node): void {
    if (node.nodeType === Node.TEXT_NODE) return textNode(node as Text);
    if (node.nodeType !== Node.ELEMENT_NODE) return;
    const start = node as Element;
    if (start.closest(NO_TRANSLATE)) return;
    // A field's own placeholder and title are translated even when the field itself was added.
    element(start);
    if (SKIP_SUBTREE.has(tagOf(start))) return;
    const walker = start.ownerDocument.createTreeWalker(start, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
      acceptNode(n) {
        const marked = n.nodeType === Node.ELEMENT_NODE && (n as Element).getAttribute('translate') === 'no';
        return marked ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
      },
    });
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (n.nodeType === Node.TEXT_NODE) textNode(n as Text);
      else element(n as Element);
    }
  }

  subtree(root);
  const observer = new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'childList') r.addedNodes.forEach(subtree);
      else if (r.type === 'characterData') textNode(r.target as Text);
      else if (r.type === 'attributes') element(r.target as Element);
    }
  });
  observer.observe(root, {
    childList: true,
    subtree: true,
    characterData: true,
    attributes: true,
    attributeFilter: [...ATTRIBUTES],
  });
  return () => observer.disconnect();
}

/** Marks the page with the active language and, for a translated language, starts the page translator. */
export function startTranslator(): () => void {
  document.documentElement.lang = activeLanguage;
  if (activeLanguage === 'de') return () => {};
  return translatePage(document.body, translate);
}
