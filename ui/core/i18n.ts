// Interface language: German texts, looked up in the active language's table.

export const languages = [
  { code: 'de', label: 'Deutsch', locale: 'de-CH' },
  { code: 'en', label: 'English', locale: 'en-GB' },
  { code: 'fr', label: 'Français', locale: 'fr-CH' },
  { code: 'it', label: 'Italiano', locale: 'it-CH' },
] as const;

export const activeLanguage: string = 'de';

export function translate(text: string): string {
  return text;
}

export function setLanguage(_code: string): void {}

export function startTranslator(): void {}
