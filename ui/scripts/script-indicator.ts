// A user script as a chart indicator: its plots over the prices, its pane lines with their levels
// in one pane of their own, its signals as markers.
import type { Candle } from '../charts/market-types';
import type { IndexMarker, IndicatorOutput, ScriptSource } from '../charts/chart/types';
import { runScript, scriptErrorMessage } from './run-script';

export const SCRIPT_NOT_FOUND = 'Skript nicht gefunden';

export function scriptIndicatorOutput(
  scriptId: string | undefined,
  candles: readonly Candle[],
  scripts: Readonly<Record<string, ScriptSource>>,
  color: string,
): IndicatorOutput {
  const script = scriptId !== undefined && Object.hasOwn(scripts, scriptId) ? scripts[scriptId] : undefined;
  const empty = { label: script?.name ?? 'Skript', color, overlays: [], bands: [], panes: [], markers: [] };
  if (!script) return { ...empty, error: SCRIPT_NOT_FOUND };
  try {
    const r = runScript(script.code, candles);
    const markers: IndexMarker[] = [];
    r.buy.forEach((on, i) => on && markers.push({ i, side: 'buy' }));
    r.sell.forEach((on, i) => on && markers.push({ i, side: 'sell' }));
    return {
      ...empty,
      overlays: r.overlays.map((o) => ({ s: o.series, color: o.color, width: 1.3 })),
      panes:
        r.panes.length === 0
          ? []
          : [{ label: script.name, lines: r.panes.map((p) => ({ s: p.series, color: p.color, label: p.label })), range: 'auto', levels: r.levels }],
      markers,
    };
  } catch (e) {
    return { ...empty, error: scriptErrorMessage(e) };
  }
}
