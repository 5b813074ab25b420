// How the chart panel names, computes and starts its indicator list.
import type { ComputeIndicator, IndicatorInstance, ScriptSource } from './chart/types';
import { indicatorLabel, indicatorsFromCodes } from './indicators/catalog';
import { computeIndicator } from './indicators/compute';
import { panelScriptRunner } from './panel-scripts';

/** The list every panel shows while none has been stored: volume and a 50-day average. */
const DEFAULTS: readonly IndicatorInstance[] = indicatorsFromCodes(['vol', 'sma50']);
export const defaultPanelIndicators = (): readonly IndicatorInstance[] => DEFAULTS;

/** The indicator engine the panel hands to the chart, with the script language when it is built in. */
export const computePanelIndicator: ComputeIndicator = (instance, candles, position, options) =>
  computeIndicator(instance, candles, position, { ...options, runScript: panelScriptRunner });

/** A chip's text: the script's name ("Skript" when it is gone), else the label with its parameters. */
export function indicatorChipLabel(ind: IndicatorInstance, scripts: Readonly<Record<string, ScriptSource>>): string {
  if (ind.type === 'script') return (ind.scriptId && scripts[ind.scriptId]?.name) || 'Skript';
  return indicatorLabel(ind);
}
