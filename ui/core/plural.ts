// Counts meet nouns by the language's plural rules. The views write both German forms as
// templates ("{0} Buchung", "{0} Buchungen"); the rules of the active language pick one, and the
// page translator then finds that form's translation. So French, where 0 takes the singular,
// gets "0 réservation" from the singular key, not a German-shaped plural.
import { formatNumber } from './format';
import { activeLanguage, languages } from './i18n';
import type { LanguageCode } from './types';

const rules = new Map<LanguageCode, Intl.PluralRules>();

function rulesOf(language: LanguageCode): Intl.PluralRules {
  let r = rules.get(language);
  if (!r) {
    r = new Intl.PluralRules(languages.find((l) => l.code === language)?.locale ?? 'de-CH');
    rules.set(language, r);
  }
  return r;
}

/** The form that fits the count by the language's rules: `one` or `other`, unfilled. */
export function pluralForm(count: number, one: string, other: string, language: LanguageCode = activeLanguage): string {
  return rulesOf(language).select(count) === 'one' ? one : other;
}

/** `one` or `other` with {0} replaced by the count (Swiss number format), chosen by the language's rules. */
export function plural(count: number, one: string, other: string, language: LanguageCode = activeLanguage): string {
  return pluralForm(count, one, other, language).replace('{0}', formatNumber(count, Number.isInteger(count) ? 0 : 2));
}
