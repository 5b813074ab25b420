// What the document keeps about statement imports, inside the settings so that older versions of
// the program carry it along unchanged: the history of imports (each can be undone as a whole),
// the category rules the user keeps, and the CSV form chosen per account.
import type { CsvFormat } from './csv';
import type { ImportRule } from './match';

export interface ImportRecord {
  readonly id: string;
  /** When it was imported (ISO instant). */
  readonly at: string;
  readonly fileName: string;
  readonly accountId: string;
  readonly count: number;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export function readImportHistory(stored: unknown): ImportRecord[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter(
    (r): r is ImportRecord => isObject(r) && typeof r.id === 'string' && typeof r.accountId === 'string' && typeof r.count === 'number',
  );
}

export function readImportRules(stored: unknown): ImportRule[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter((r): r is ImportRule => isObject(r) && typeof r.match === 'string' && typeof r.categoryId === 'string');
}

export function readImportFormats(stored: unknown): Record<string, CsvFormat> {
  return isObject(stored) ? (stored as Record<string, CsvFormat>) : {};
}

/** The rules after the user kept one more; a rule for the same text is replaced. */
export function withRule(rules: readonly ImportRule[], rule: ImportRule): ImportRule[] {
  const key = rule.match.trim().toLowerCase();
  return [...rules.filter((r) => r.match.trim().toLowerCase() !== key), { match: rule.match.trim(), categoryId: rule.categoryId }];
}
