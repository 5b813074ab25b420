// Rank colours, indicator order and value texts of the world economy page.
import { formatLarge, formatNumber } from '../core/format';

type Rgb = readonly [number, number, number];
const BACKGROUND: Rgb = [26, 26, 28];
const GOLD: Rgb = [201, 180, 143];
const RED: Rgb = [196, 135, 122];
export const NO_VALUE_FILL = 'rgb(20,20,21)';

export function mix(a: Rgb, b: Rgb, t: number): string {
  const c = a.map((x, i) => Math.round(x + (b[i] - x) * t));
  return `rgb(${c[0]},${c[1]},${c[2]})`;
}

/** Index of the first element not smaller than `value`, over (length − 1); 0.5 for short lists. */
export function rankIn(sorted: readonly number[], value: number): number {
  if (sorted.length < 2) return 0.5;
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] < value) lo = mid + 1;
    else hi = mid;
  }
  return lo / (sorted.length - 1);
}

export const indicatorOrder = [
  'inflation', 'lendingRate', 'realRate', 'gdpGrowth', 'budget', 'debt', 'unemployment', 'currentAccount',
  'tradeBalance', 'exports', 'fdi', 'reserves', 'gdpPerCapita', 'gdp', 'population',
];

export const divergingIndicators = new Set(['budget', 'currentAccount', 'gdpGrowth', 'realRate', 'tradeBalance', 'fdi']);

/** Keys not in the display order come first, then the order above. */
export function sortIndicators<T extends { readonly key: string }>(list: readonly T[]): T[] {
  const pos = (k: string) => indicatorOrder.indexOf(k);
  return [...list].sort((a, b) => pos(a.key) - pos(b.key));
}

/**
 * One colour per country for an indicator's values, computed once per data set. Diverging
 * indicators rank negative and non-negative values separately, towards red and gold.
 */
export function colourScale(values: readonly number[], diverging: boolean): (value: number | null | undefined) => string {
  const finite = values.filter((v) => Number.isFinite(v));
  const all = [...finite].sort((a, b) => a - b);
  const neg = all.filter((v) => v < 0);
  const pos = all.filter((v) => v >= 0);
  return (v) => {
    if (typeof v !== 'number' || !Number.isFinite(v)) return NO_VALUE_FILL;
    if (!diverging) return mix(BACKGROUND, GOLD, 0.12 + rankIn(all, v) * 0.72);
    if (v < 0) return mix(BACKGROUND, RED, 0.15 + (1 - rankIn(neg, v)) * 0.7);
    return mix(BACKGROUND, GOLD, 0.15 + rankIn(pos, v) * 0.7);
  };
}

/** An indicator's value with its unit. */
export function indicatorValueText(value: number | null | undefined, unit: string): string {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '\u2013';
  if (unit === 'USD') return `${formatLarge(value)} USD`;
  if (unit === '') return formatLarge(value);
  return `${formatNumber(value, 1)}${unit === '% BIP' ? ' % BIP' : ' %'}`;
}

const regionLabels: Readonly<Record<string, string>> = {
  'Europe & Central Asia': 'Europa und Zentralasien',
  'East Asia & Pacific': 'Ostasien und Pazifik',
  'Latin America & Caribbean': 'Lateinamerika und Karibik',
  'Middle East & North Africa': 'Naher Osten und Nordafrika',
  'Middle East, North Africa, Afghanistan & Pakistan': 'Naher Osten und Nordafrika',
  'North America': 'Nordamerika',
  'South Asia': 'Südasien',
  'Sub-Saharan Africa': 'Subsahara-Afrika',
  'High income': 'Hohes Einkommen',
  'Upper middle income': 'Oberes mittleres Einkommen',
  'Lower middle income': 'Unteres mittleres Einkommen',
  'Low income': 'Tiefes Einkommen',
};

export function regionLabel(text: string | null | undefined): string {
  if (!text) return '';
  return regionLabels[text] ?? text;
}

export const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** The rotation after a drag from `start` by the pointer's travel. */
export function dragRotation(start: readonly [number, number], dx: number, dy: number): [number, number] {
  return [start[0] + dx * 0.35, clamp(start[1] - dy * 0.35, -80, 80)];
}

/** The rotation that turns a country's centroid to the viewer. */
export function faceRotation(centroid: readonly [number, number]): [number, number] {
  return [-centroid[0], clamp(-centroid[1], -60, 60)];
}

/** Points of the small series chart over a 260 × 54 area; null with fewer than two points. */
export function seriesPath(values: readonly number[]): { points: string; zeroY: number | null } | null {
  if (values.length < 2) return null;
  const min = Math.min(...values);
  const max = Math.max(...values);
  const span = max - min || 1;
  const y = (v: number) => 50 - ((v - min) / span) * 46;
  const points = values.map((v, i) => `${((i / (values.length - 1)) * 260).toFixed(1)},${y(v).toFixed(1)}`).join(' ');
  return { points, zeroY: min < 0 && max > 0 ? y(0) : null };
}
