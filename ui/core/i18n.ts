// Stand-in for the interface language until the core module lands: exact-key lookup only.
import type { LanguageCode } from './types';

export const languages: readonly { code: LanguageCode; label: string; locale: string }[] = [
  { code: 'de', label: 'Deutsch', locale: 'de-CH' },
  { code: 'en', label: 'English', locale: 'en-GB' },
  { code: 'fr', label: 'Français', locale: 'fr-CH' },
  { code: 'it', label: 'Italiano', locale: 'it-CH' },
];

const CODES = ['de', 'en', 'fr', 'it'];

function decide(): LanguageCode {
  try {
    const q = new URLSearchParams(location.search).get('lang');
    if (q && CODES.includes(q)) return q as LanguageCode;
    const s = localStorage.getItem('kestrel-lang');
    if (s && CODES.includes(s)) return s as LanguageCode;
  } catch {
    /* storage unavailable */
  }
  const nav = typeof navigator !== 'undefined' ? navigator.language.slice(0, 2) : 'de';
  return (['en', 'fr', 'it'].includes(nav) ? nav : 'de') as LanguageCode;
}

export const activeLanguage: LanguageCode = typeof location !== 'undefined' ? decide() : 'de';

type Table = Record<string, Partial<Record<LanguageCode, string>>>;
const tables = import.meta.glob<Table>('../../assets/i18n/*.json', { eager: true, import: 'default' });
const lookup = new Map<string, string>();
if (activeLanguage !== 'de') {
  for (const t of Object.values(tables)) {
    for (const [k, v] of Object.entries(t)) {
      const tr = v[activeLanguage];
      if (tr) lookup.set(k, tr);
    }
  }
}

export function translate(text: string): string {
  if (activeLanguage === 'de' || !text) return text;
  return lookup.get(text.trim()) ?? text;
}

export function setLanguage(code: LanguageCode): void {
  try {
    localStorage.setItem('kestrel-lang', code);
  } catch {
    /* ignored */
  }
  location.reload();
}

const SKIP = new Set(['SCRIPT', 'STYLE', 'TEXTAREA', 'INPUT', 'CODE', 'PRE', 'SELECT']);

function textNode(n: Text): void {
  const p = n.parentElement;
  if (!p || SKIP.has(p.tagName) || p.closest('[translate="no"]')) return;
  const raw = n.data;
  const t = raw.trim();
  if (!t) return;
  const tr = translate(t);
  if (tr !== t) n.data = raw.replace(t, tr);
}

function element(el: Element): void {
  if (el.closest('[translate="no"]')) return;
  for (const a of ['placeholder', 'title', 'aria-label']) {
    const v = el.getAttribute(a);
    if (v) {
      const tr = translate(v.trim());
      if (tr !== v.trim()) el.setAttribute(a, tr);
    }
  }
}

function walk(node: Node): void {
  if (node.nodeType === Node.TEXT_NODE) return textNode(node as Text);
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  const el = node as Element;
  if (SKIP.has(el.tagName) && el.tagName !== 'SELECT') return;
  element(el);
  node.childNodes.forEach(walk);
}

export function startTranslator(): void {
  document.documentElement.lang = activeLanguage;
  if (activeLanguage === 'de') return;
  walk(document.body);
  new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'childList') r.addedNodes.forEach(walk);
      else if (r.type === 'characterData') textNode(r.target as Text);
      else if (r.type === 'attributes') element(r.target as Element);
    }
  }).observe(document.body, {
    childList: true,
    subtree: true,
    characterData: true,
    attributes: true,
    attributeFilter: ['placeholder', 'title', 'aria-label'],
  });
}
