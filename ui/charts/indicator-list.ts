// What the indicator picker lists and how it changes a chart's indicator list.
import type { Script } from '../core/types';
import type { IndicatorInstance } from './chart/types';
import { indicatorGroups, type IndicatorGroup, type IndicatorType } from './indicators/catalog';

const matches = (text: string, query: string) => text.toLowerCase().includes(query);

/** The catalogue's groups with the entries whose label or description contains the query; empty groups left out. */
export function pickerGroups(search: string): readonly { readonly group: IndicatorGroup; readonly types: readonly IndicatorType[] }[] {
  const q = search.trim().toLowerCase();
  return indicatorGroups
    .map((g) => ({ group: g.group, types: g.types.filter((t) => matches(t.label, q) || matches(t.description, q)) }))
    .filter((g) => g.types.length > 0);
}

export function pickerScripts(scripts: readonly Script[], search: string): readonly Script[] {
  const q = search.trim().toLowerCase();
  return scripts.filter((s) => matches(s.name, q));
}

/**
 * The list with one parameter replaced, when the typed text is a finite number above 0; other
 * input leaves the list as it is (the same list, so nothing is saved).
 */
export function withParam(
  list: readonly IndicatorInstance[],
  id: string,
  index: number,
  text: string,
  defaults: readonly number[],
): readonly IndicatorInstance[] {
  const t = text.trim().replace(',', '.');
  const value = t === '' ? Number.NaN : Number(t);
  if (!Number.isFinite(value) || value <= 0) return list;
  return list.map((ind) => {
    if (ind.id !== id) return ind;
    // Stored lists may be shorter than the catalogue's parameters; the defaults fill the gaps.
    const params = defaults.map((d, k) => (k === index ? value : (ind.params[k] ?? d)));
    return { ...ind, params };
  });
}
