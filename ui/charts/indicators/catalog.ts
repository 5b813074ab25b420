// The indicator catalogue: the 27 types a chart offers, with their parameters and defaults, and the
// indicator instances of a chart's list.
import type { IndicatorInstance } from '../chart/types';

export type { IndicatorInstance } from '../chart/types';

export interface IndicatorParam {
  readonly label: string;
  readonly default: number;
  /** Input step of the parameter field. */
  readonly step: number;
}

export type IndicatorGroup = 'Trend' | 'Momentum' | 'Volatilität' | 'Volumen';

export interface IndicatorType {
  readonly type: string;
  readonly label: string;
  readonly group: IndicatorGroup;
  /** Drawn in a pane of its own under the prices. */
  readonly pane: boolean;
  readonly params: readonly IndicatorParam[];
  readonly description: string;
}

const p = (label: string, def: number, step = 1): IndicatorParam => ({ label, default: def, step });
const len = (def: number) => p('Länge', def);

export const indicatorCatalog: readonly IndicatorType[] = [
  { type: 'sma', label: 'SMA', group: 'Trend', pane: false, params: [len(50)], description: 'Einfacher gleitender Durchschnitt' },
  { type: 'ema', label: 'EMA', group: 'Trend', pane: false, params: [len(20)], description: 'Exponentieller gleitender Durchschnitt' },
  { type: 'wma', label: 'WMA', group: 'Trend', pane: false, params: [len(20)], description: 'Gewichteter gleitender Durchschnitt' },
  {
    type: 'vwap',
    label: 'VWAP',
    group: 'Trend',
    pane: false,
    params: [p('Länge (Tageskerzen)', 20)],
    description: 'Volumengewichteter Durchschnittspreis, intraday täglich neu',
  },
  {
    type: 'psar',
    label: 'Parabolic SAR',
    group: 'Trend',
    pane: false,
    params: [p('Schritt', 0.02, 0.01), p('Maximum', 0.2, 0.05)],
    description: 'Stopp-und-Wende-Punkte',
  },
  {
    type: 'supertrend',
    label: 'Supertrend',
    group: 'Trend',
    pane: false,
    params: [p('ATR-Länge', 10), p('Faktor', 3, 0.5)],
    description: 'Trendfolge mit ATR-Abstand',
  },
  {
    type: 'ichimoku',
    label: 'Ichimoku',
    group: 'Trend',
    pane: false,
    params: [p('Tenkan', 9), p('Kijun', 26), p('Senkou B', 52)],
    description: 'Wolke, Umkehr- und Basislinie',
  },
  {
    type: 'pivots',
    label: 'Pivot-Punkte',
    group: 'Trend',
    pane: false,
    params: [],
    description: 'Pivot, Widerstand 1 und Unterstützung 1 der Vorperiode',
  },
  { type: 'adx', label: 'ADX / DMI', group: 'Trend', pane: true, params: [len(14)], description: 'Trendstärke mit +DI und −DI' },
  { type: 'aroon', label: 'Aroon', group: 'Trend', pane: true, params: [len(25)], description: 'Zeit seit Hoch und Tief' },
  { type: 'rsi', label: 'RSI', group: 'Momentum', pane: true, params: [len(14)], description: 'Relative Stärke, überkauft über 70' },
  {
    type: 'macd',
    label: 'MACD',
    group: 'Momentum',
    pane: true,
    params: [p('Schnell', 12), p('Langsam', 26), p('Signal', 9)],
    description: 'Differenz zweier EMA mit Signallinie',
  },
  { type: 'stoch', label: 'Stochastik', group: 'Momentum', pane: true, params: [p('%K', 14), p('%D', 3)], description: 'Lage im Hoch-Tief-Bereich' },
  {
    type: 'stochrsi',
    label: 'Stochastik-RSI',
    group: 'Momentum',
    pane: true,
    params: [p('RSI-Länge', 14), p('%K', 3), p('%D', 3)],
    description: 'Stochastik auf den RSI',
  },
  { type: 'cci', label: 'CCI', group: 'Momentum', pane: true, params: [len(20)], description: 'Commodity Channel Index' },
  {
    type: 'willr',
    label: 'Williams %R',
    group: 'Momentum',
    pane: true,
    params: [len(14)],
    description: 'Überkauft über −20, überverkauft unter −80',
  },
  { type: 'roc', label: 'Rate of Change', group: 'Momentum', pane: true, params: [len(12)], description: 'Veränderung in Prozent' },
  { type: 'mom', label: 'Momentum', group: 'Momentum', pane: true, params: [len(10)], description: 'Kursdifferenz über n Kerzen' },
  {
    type: 'bb',
    label: 'Bollinger-Bänder',
    group: 'Volatilität',
    pane: false,
    params: [len(20), p('Faktor', 2, 0.5)],
    description: 'Durchschnitt ± Standardabweichungen',
  },
  { type: 'keltner', label: 'Keltner-Kanal', group: 'Volatilität', pane: false, params: [len(20), p('Faktor', 2, 0.5)], description: 'EMA ± ATR' },
  { type: 'donchian', label: 'Donchian-Kanal', group: 'Volatilität', pane: false, params: [len(20)], description: 'Höchst- und Tiefstkurs' },
  { type: 'atr', label: 'ATR', group: 'Volatilität', pane: true, params: [len(14)], description: 'Durchschnittliche wahre Spanne' },
  { type: 'hv', label: 'Historische Volatilität', group: 'Volatilität', pane: true, params: [len(20)], description: 'Annualisiert in Prozent' },
  { type: 'vol', label: 'Volumen', group: 'Volumen', pane: false, params: [], description: 'Handelsvolumen je Kerze' },
  { type: 'obv', label: 'On-Balance-Volume', group: 'Volumen', pane: true, params: [], description: 'Kumuliertes Volumen nach Richtung' },
  { type: 'mfi', label: 'Money Flow Index', group: 'Volumen', pane: true, params: [len(14)], description: 'RSI mit Volumen' },
  { type: 'cmf', label: 'Chaikin Money Flow', group: 'Volumen', pane: true, params: [len(20)], description: 'Kauf- und Verkaufsdruck' },
];

/** The catalogue's groups in order, each with its types: what an indicator picker lists. */
export const indicatorGroups: readonly { readonly group: IndicatorGroup; readonly types: readonly IndicatorType[] }[] = (
  ['Trend', 'Momentum', 'Volatilität', 'Volumen'] as const
).map((group) => ({ group, types: indicatorCatalog.filter((t) => t.group === group) }));

const byType = new Map(indicatorCatalog.map((t) => [t.type, t]));

export function findIndicator(type: string): IndicatorType | undefined {
  return byType.get(type);
}

/** Instance colours by position in the chart's list. */
export const instanceColors = ['#e0cfae', '#8fa3bf', '#b294b8', '#7fb3b0', '#d6a77a', '#9db89f', '#d6d4cc'] as const;

export function instanceColor(position: number): string {
  const k = Math.abs(Math.trunc(position)) % instanceColors.length;
  return instanceColors[Number.isFinite(k) ? k : 0];
}

/** A random base-36 identifier of about 11 characters. */
export function instanceId(): string {
  let id = '';
  while (id.length < 11) id += Math.random().toString(36).slice(2);
  return id.slice(0, 11);
}

export function newIndicator(type: string, scriptId?: string): IndicatorInstance {
  const entry = type === 'script' ? undefined : findIndicator(type);
  const params = entry ? entry.params.map((q) => q.default) : [];
  return scriptId === undefined ? { id: instanceId(), type, params } : { id: instanceId(), type, params, scriptId };
}

/** Instances from short codes: "sma50", "ema200", or a catalogue type with its defaults; others are dropped. */
export function indicatorsFromCodes(codes: readonly string[]): IndicatorInstance[] {
  const out: IndicatorInstance[] = [];
  for (const code of codes) {
    const m = /^(sma|ema)(\d+)$/.exec(code);
    if (m) out.push({ ...newIndicator(m[1]), params: [Number(m[2])] });
    else if (findIndicator(code)) out.push(newIndicator(code));
  }
  return out;
}

/** A parameter as a plain decimal number with a point (0.02, never 2e-2). */
export function plainNumber(v: number): string {
  if (!Number.isFinite(v)) return String(v);
  const s = String(v);
  if (!/e/i.test(s)) return s;
  return v.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 20 });
}

/** The legend text: the catalogue label (the type when unknown) and the parameter values. */
export function indicatorLabel(instance: IndicatorInstance): string {
  const base = findIndicator(instance.type)?.label ?? instance.type;
  return instance.params.length > 0 ? `${base} ${instance.params.map(plainNumber).join(' ')}` : base;
}
