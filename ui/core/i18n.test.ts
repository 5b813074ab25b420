import { describe, expect, it } from 'vitest';
import { buildTable, chooseLanguage, createTranslator, type TranslationFile } from './i18n';
import core from '../../assets/i18n/core.json';

const FILES: TranslationFile[] = [
  {
    'Übrig im {0}': { en: 'Left in {0}', fr: 'Reste en {0}', it: 'Rimanente a {0}' },
    März: { en: 'March', fr: 'mars' },
    Konten: { en: 'Accounts', fr: 'Comptes' },
    '{0} fällige Buchung{1} erfasst': { en: '{0} due booking(s) recorded' },
    'Von {0} nach {1}': { en: 'To {1} from {0}' },
    'Saldo (CHF) {0}': { en: 'Balance (CHF) {0}' },
    '{0} Treffer für «{1}»': { en: '{0} hits for “{1}”' },
    'Notiz: {0}': { en: 'Note: {0}' },
    'Fehler {0}': { en: 'Error {0}' },
  },
  { 'Neu: {0}': { en: 'New: {0}' }, Abbrechen: { en: 'Cancel', fr: 'Annuler' } },
];

const en = createTranslator(buildTable(FILES, 'en'));

describe('translate', () => {
  it.each([
    ['an exact key', 'Abbrechen', 'Cancel'],
    ['an unknown text', 'Grüezi', 'Grüezi'],
    ['an upper-case text through the upper-case index', 'KONTEN', 'ACCOUNTS'],
    ['a lower-case variant that is no key', 'konten', 'konten'],
    ['a template whose part is itself a key', 'Übrig im März', 'Left in March'],
    ['a template whose part is no key', 'Übrig im Mai', 'Left in Mai'],
    ['placeholders in another order', 'Von Lohnkonto nach Sparen', 'To Sparen from Lohnkonto'],
    ['a template with a plural suffix', '3 fällige Buchungen erfasst', '3 due booking(s) recorded'],
    ['a key with regular-expression characters', 'Saldo (CHF) 1.00', 'Balance (CHF) 1.00'],
    ['regular-expression characters are literal', 'Saldo xCHFx 1.00', 'Saldo xCHFx 1.00'],
    ['a part that spans line breaks', 'Notiz: erste Zeile\nzweite Zeile', 'Note: erste Zeile\nzweite Zeile'],
    ['nested templates', 'Neu: Übrig im März', 'New: Left in March'],
    ['two parts, one of them a key', '2 Treffer für «Konten»', '2 hits for “Accounts”'],
    ['an empty text', '', ''],
  ])('%s', (_label, text, expected) => {
    expect(en(text)).toBe(expected);
    expect(en(text)).toBe(expected); // memoised answer is the same
  });

  it('uses the language of the table and German keeps every text', () => {
    const fr = createTranslator(buildTable(FILES, 'fr'));
    expect(fr('Übrig im März')).toBe('Reste en mars');
    expect(fr('Von A nach B')).toBe('Von A nach B');
    expect(createTranslator(buildTable(FILES, 'de'))('Abbrechen')).toBe('Abbrechen');
  });
});

describe('chooseLanguage', () => {
  it.each([
    [{ query: 'fr', stored: 'it', browser: 'en-GB' }, 'fr'],
    [{ query: 'xx', stored: 'it', browser: 'en-GB' }, 'it'],
    [{ query: null, stored: null, browser: 'en-US' }, 'en'],
    [{ query: null, stored: 'klingon', browser: 'fr-CH' }, 'fr'],
    [{ query: null, stored: null, browser: 'rm-CH' }, 'de'],
    [{}, 'de'],
  ])('%j → %s', (input, expected) => {
    expect(chooseLanguage(input)).toBe(expected);
  });
});

describe('the core translation table', () => {
  it('has English, French and Italian for every German text, with the same placeholders', () => {
    const table = core as TranslationFile;
    for (const [key, entry] of Object.entries(table)) {
      const placeholders = (s: string) => [...s.matchAll(/\{\d+\}/g)].map((m) => m[0]).sort();
      for (const lang of ['en', 'fr', 'it'] as const) {
        const text = entry[lang];
        expect(typeof text === 'string' && text.length > 0, `${key} (${lang})`).toBe(true);
        // A plural suffix placeholder may be left out where the language has no use for it.
        for (const p of placeholders(text ?? '')) expect(placeholders(key), `${key} (${lang})`).toContain(p);
      }
    }
  });
});
