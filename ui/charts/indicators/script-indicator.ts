// Indicator instances of type "script": a user script run on the candles, its plots drawn over the
// prices, its pane outputs in one pane and its signals as markers. The script language itself is
// handed in as the runner, so this engine does not depend on it.
import type { Candle } from '../market-types';
import type { IndexMarker, IndicatorInstance, IndicatorOutput, ScriptSource, Series } from '../chart/types';

export interface ScriptSeriesOutput {
  readonly label: string;
  readonly series: Series;
  readonly color: string;
}

/** What a script run yields, as far as an indicator needs it. */
export interface ScriptRunResult {
  readonly overlays: readonly ScriptSeriesOutput[];
  readonly panes: readonly ScriptSeriesOutput[];
  readonly levels: readonly number[];
  readonly buy: readonly boolean[];
  readonly sell: readonly boolean[];
}

/** Runs script code on candles; fails with an error whose message begins "Zeile <n>: ". */
export type ScriptRunner = (code: string, candles: readonly Candle[]) => ScriptRunResult;

export const SCRIPT_MISSING = 'Skript nicht gefunden';
export const SCRIPTS_UNAVAILABLE = 'Skripte sind nicht verfügbar';

export function scriptIndicator(
  instance: IndicatorInstance,
  candles: readonly Candle[],
  color: string,
  scripts: Readonly<Record<string, ScriptSource>>,
  runScript: ScriptRunner | undefined,
): IndicatorOutput {
  const script = instance.scriptId !== undefined && Object.hasOwn(scripts, instance.scriptId) ? scripts[instance.scriptId] : undefined;
  const base: IndicatorOutput = { label: script?.name || 'Skript', color, overlays: [], bands: [], panes: [], markers: [] };
  if (!script) return { ...base, error: SCRIPT_MISSING };
  if (!runScript) return { ...base, error: SCRIPTS_UNAVAILABLE };
  let result: ScriptRunResult;
  try {
    result = runScript(script.code, candles);
  } catch (e) {
    return { ...base, error: e instanceof Error ? e.message : String(e) };
  }
  const markers: IndexMarker[] = [];
  for (let i = 0; i < candles.length; i++) {
    if (result.buy[i]) markers.push({ i, side: 'buy' });
    if (result.sell[i]) markers.push({ i, side: 'sell' });
  }
  return {
    ...base,
    overlays: result.overlays.map((o) => ({ s: o.series, color: o.color, width: 1.3 })),
    panes:
      result.panes.length > 0
        ? [
            {
              label: base.label,
              lines: result.panes.map((p) => ({ s: p.series, color: p.color, label: p.label })),
              range: 'auto',
              levels: [...result.levels],
            },
          ]
        : [],
    markers,
  };
}
