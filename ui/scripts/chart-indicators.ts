// Scripts on charts: the indicator engine with the script language plugged in, and the way a
// saved script joins the indicator list every chart panel shares.
import { indicatorsFromCodes, newIndicator } from '../charts/indicators/catalog';
import { computeIndicator } from '../charts/indicators/compute';
import type { ComputeIndicator, IndicatorInstance } from '../charts/chart/types';
import type { Settings } from '../core/types';
import { runScript } from './run-script';

/** The chart engine's indicator function, with script instances run by the script language. */
export const computeWithScripts: ComputeIndicator = (instance, candles, position, options) =>
  computeIndicator(instance, candles, position, { ...options, runScript });

/** The codes of the chart panels' list before the user changes it. */
export const DEFAULT_CHART_CODES = ['vol', 'sma50'];

/** The shared chart list with an instance of the script appended: the "apply" of the script editor. */
export function withScriptIndicator(stored: Settings['chartIndicators'], scriptId: string): IndicatorInstance[] {
  const list = Array.isArray(stored) ? (stored as IndicatorInstance[]) : indicatorsFromCodes(DEFAULT_CHART_CODES);
  return [...list, newIndicator('script', scriptId)];
}
