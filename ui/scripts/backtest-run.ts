// What the backtest page computes from its inputs: the script's signals, the strategy run and
// the buy-and-hold benchmark, with the texts the page shows instead of or beside the figures.
import type { Candle } from '../charts/market-types';
import { runBacktest, type BacktestResult, type SignalLists } from './backtest';
import { runScript, scriptErrorMessage } from './run-script';
import type { StrategyKey } from './strategies';

/** A run needs more candles than this. */
export const MIN_CANDLES = 31;
export const TOO_FEW_CANDLES = 'Zu wenige Kursdaten für einen Backtest.';
export const NO_SCRIPT = 'Noch kein Skript – legen Sie eines an.';
export const NO_BUY_SIGNALS = 'Das Skript erzeugt keine buy()-Signale.';

export interface BacktestInputs {
  readonly candles: readonly Candle[];
  readonly strategy: StrategyKey;
  /** Typed texts of the form; unreadable values fall back to defaults. */
  readonly a: string;
  readonly b: string;
  readonly capital: string;
  readonly fee: string;
  /** The chosen script's code for the strategy "script"; null when there is no script. */
  readonly scriptCode: string | null;
}

export interface BacktestOutcome {
  /** Shown in red under the script choice. */
  readonly scriptError: string | null;
  /** Shown instead of the results ("Zu wenige Kursdaten …"). */
  readonly notice: string | null;
  readonly result: BacktestResult | null;
  readonly benchmark: BacktestResult | null;
}

/**
 * A typed number: apostrophes and spaces go, a comma is the decimal point. NaN unless the whole
 * text is a finite number above 0, so the caller's default applies.
 */
export function readPositive(text: string): number {
  const cleaned = text.replace(/['\u2019\s]/g, '').replace(',', '.');
  const v = cleaned === '' ? NaN : Number(cleaned);
  return Number.isFinite(v) && v > 0 ? v : NaN;
}

function scriptSignals(code: string | null, candles: readonly Candle[]): { signals: SignalLists | null; error: string | null } {
  if (code === null) return { signals: null, error: NO_SCRIPT };
  if (candles.length < 2) return { signals: null, error: null };
  try {
    const r = runScript(code, candles);
    return { signals: r, error: r.buy.includes(true) ? null : NO_BUY_SIGNALS };
  } catch (e) {
    return { signals: null, error: scriptErrorMessage(e) };
  }
}

export function computeBacktest(inputs: BacktestInputs): BacktestOutcome {
  const { candles, strategy } = inputs;
  const script = strategy === 'script' ? scriptSignals(inputs.scriptCode, candles) : { signals: null, error: null };
  if (candles.length < MIN_CANDLES) return { scriptError: script.error, notice: TOO_FEW_CANDLES, result: null, benchmark: null };
  const capital = readPositive(inputs.capital);
  const fee = readPositive(inputs.fee);
  const params = { a: readPositive(inputs.a), b: readPositive(inputs.b) };
  return {
    scriptError: script.error,
    notice: null,
    result: runBacktest(candles, strategy, params, capital, fee, script.signals),
    benchmark: runBacktest(candles, 'hold', {}, capital, fee, null),
  };
}
