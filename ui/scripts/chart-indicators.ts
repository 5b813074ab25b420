// Scripts on charts: the indicator engine with the script language plugged in, and the way a
// saved script joins the indicator list every chart panel shares.
import { readChartIndicators } from '../charts/chart-settings';
import type { IndicatorInstance } from '../charts/chart/types';
import { newIndicator } from '../charts/indicators/catalog';
import { computePanelIndicator, defaultPanelIndicators } from '../charts/panel-indicators';
import type { Settings } from '../core/types';

/** The chart engine's indicator function, with script instances run by the script language. */
export const computeWithScripts = computePanelIndicator;

/** The shared chart list with an instance of the script appended: the "apply" of the script editor. */
export function withScriptIndicator(stored: Settings['chartIndicators'], scriptId: string): IndicatorInstance[] {
  return [...readChartIndicators(stored, defaultPanelIndicators), newIndicator('script', scriptId)];
}
