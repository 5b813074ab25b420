// The fixed texts of the script editor: the function table, the note under it and the default script.

export interface FunctionDoc {
  readonly signature: string;
  readonly description: string;
}

export const functionDocs: readonly FunctionDoc[] = [
  { signature: 'sma(x, n)', description: 'Gleitender Durchschnitt' },
  { signature: 'ema(x, n)', description: 'Exponentieller Durchschnitt' },
  { signature: 'wma(x, n), rma(x, n)', description: 'Gewichteter / Wilder-Durchschnitt' },
  { signature: 'rsi(x, n)', description: 'Relative Stärke' },
  { signature: 'macd(x, 12, 26), macd_signal(x, 12, 26, 9)', description: 'MACD-Linie und Signal' },
  { signature: 'atr(n), tr()', description: 'Durchschnittliche / wahre Spanne' },
  { signature: 'stdev(x, n)', description: 'Standardabweichung' },
  { signature: 'bb_upper(x, n, k), bb_lower(x, n, k)', description: 'Bollinger-Bänder' },
  { signature: 'highest(x, n), lowest(x, n)', description: 'Höchst- und Tiefstwert' },
  { signature: 'sum(x, n), cum(x)', description: 'Summe gleitend / kumuliert' },
  { signature: 'prev(x, n), change(x, n), roc(x, n)', description: 'Vorwert, Differenz, Veränderung in %' },
  { signature: 'vwap(n)', description: 'Volumengewichteter Durchschnittspreis' },
  { signature: 'crossover(a, b), crossunder(a, b)', description: 'Kreuzt nach oben / unten' },
  { signature: 'abs, sqrt, log, exp, round, min, max, pow, nz, iff', description: 'Mathematik' },
  { signature: 'plot(x, "Name", "blau")', description: 'Linie im Kurschart' },
  { signature: 'pane(x, "Name")', description: 'Linie im eigenen Fenster' },
  { signature: 'hline(70)', description: 'Waagrechte Linie im Fenster' },
  { signature: 'buy(bedingung), sell(bedingung)', description: 'Signale für Chart und Backtest' },
];

export const LANGUAGE_NOTE =
  'Datenreihen: open, high, low, close, volume, hl2, hlc3, ohlc4. Operatoren: + − * / ^, Vergleiche, and/or, Bedingung ? a : b. Kommentare mit //.';

/** The code of a new script. */
export const DEFAULT_SCRIPT = [
  '// EMA-Kreuzung mit Abstand im eigenen Fenster',
  'schnell = ema(close, 12)',
  'langsam = ema(close, 26)',
  'plot(schnell, "EMA 12", "gold")',
  'plot(langsam, "EMA 26", "blau")',
  'pane(schnell - langsam, "Abstand")',
  'hline(0)',
  'buy(crossover(schnell, langsam))',
  'sell(crossunder(schnell, langsam))',
].join('\n');
