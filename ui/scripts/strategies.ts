// The strategies the backtester offers, with the parameter fields and defaults each one sets.
export type StrategyKey = 'sma' | 'rsi' | 'bb' | 'trend' | 'script' | 'hold';

export interface StrategyParams {
  readonly a: number;
  readonly b: number;
}

export interface StrategyInfo {
  readonly value: StrategyKey;
  readonly label: string;
  readonly description: string;
  /** Labels of the parameter fields a and b; null where the strategy has no such field. */
  readonly fieldA: string | null;
  readonly fieldB: string | null;
  readonly defaults: StrategyParams;
  /** Whether a and b are lengths in bars (rounded and bounded as lengths are in scripts). */
  readonly lengths: boolean;
}

/** Defaults of a field the strategy does not have; never read by its rule. */
const UNUSED = { a: 50, b: 200 };

export const backtestStrategies: readonly StrategyInfo[] = [
  {
    value: 'sma',
    label: 'Gleitende Durchschnitte',
    description: 'Kaufen, wenn der schnelle Durchschnitt den langsamen von unten kreuzt; verkaufen beim Kreuzen nach unten.',
    fieldA: 'Schneller Durchschnitt (Tage)',
    fieldB: 'Langsamer Durchschnitt (Tage)',
    defaults: { a: 50, b: 200 },
    lengths: true,
  },
  {
    value: 'rsi',
    label: 'RSI überverkauft',
    description: 'Kaufen, wenn der RSI unter die untere Schwelle fällt; verkaufen, wenn er die obere übersteigt.',
    fieldA: 'Kaufen unter RSI',
    fieldB: 'Verkaufen über RSI',
    defaults: { a: 30, b: 70 },
    lengths: false,
  },
  {
    value: 'bb',
    label: 'Bollinger-Rückkehr',
    description: 'Kaufen unter dem unteren Band; verkaufen, sobald der Kurs die Mittellinie erreicht.',
    fieldA: 'Band-Periode (Tage)',
    fieldB: null,
    defaults: { a: 20, b: UNUSED.b },
    lengths: true,
  },
  {
    value: 'trend',
    label: 'Trendfolge',
    description: 'Investiert, solange der Kurs über seinem Durchschnitt liegt; sonst Cash.',
    fieldA: 'Durchschnitt (Tage)',
    fieldB: null,
    defaults: { a: 200, b: UNUSED.b },
    lengths: true,
  },
  {
    value: 'script',
    label: 'Eigenes Skript',
    description: 'Kauf- und Verkaufssignale aus Ihrem Kestrel Script: buy(bedingung) und sell(bedingung).',
    fieldA: null,
    fieldB: null,
    defaults: UNUSED,
    lengths: false,
  },
  {
    value: 'hold',
    label: 'Kaufen und halten',
    description: 'Einmal kaufen, nie verkaufen – die Messlatte für jede Strategie.',
    fieldA: null,
    fieldB: null,
    defaults: UNUSED,
    lengths: false,
  },
];

export function strategyInfo(key: StrategyKey): StrategyInfo {
  return backtestStrategies.find((s) => s.value === key) ?? backtestStrategies[0];
}
