// How the chart panel names, computes and starts its indicator list.
import type { ComputeIndicator, IndicatorInstance, ScriptSource } from './chart/types';

/** The list every panel shows while none has been stored: volume and a 50-day average. */
const DEFAULTS: readonly IndicatorInstance[] = [
  { id: 'default-vol', type: 'vol', params: [] },
  { id: 'default-sma50', type: 'sma', params: [50] },
];
export const defaultPanelIndicators = (): readonly IndicatorInstance[] => DEFAULTS;

/** The indicator engine the panel hands to the chart; none while no catalogue is built in. */
export const computePanelIndicator: ComputeIndicator | undefined = undefined;

/** A chip's text: the script's name ("Skript" when it is gone), else the type and its parameters. */
export function indicatorChipLabel(ind: IndicatorInstance, scripts: Readonly<Record<string, ScriptSource>>): string {
  if (ind.type === 'script') return (ind.scriptId && scripts[ind.scriptId]?.name) || 'Skript';
  return [ind.type.toUpperCase(), ...ind.params.map(String)].join(' ');
}
