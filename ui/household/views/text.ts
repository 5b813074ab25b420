// German interface texts with placeholders, translated before the variable parts go in.
import { translate } from '../../core/i18n';

export function tr(template: string, ...args: readonly (string | number)[]): string {
  return translate(template).replace(/\{(\d+)\}/g, (m, i: string) => (args[Number(i)] !== undefined ? String(args[Number(i)]) : m));
}
