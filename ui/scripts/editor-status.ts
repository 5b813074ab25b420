// The editor's status line: what a script would draw and signal on the test candles, or its error.
import type { Candle } from '../charts/market-types';
import { runScript, scriptErrorMessage } from './run-script';

export interface ScriptCheck {
  readonly ok: boolean;
  readonly text: string;
}

export function checkScript(code: string, candles: readonly Candle[]): ScriptCheck {
  try {
    const r = runScript(code, candles);
    let signals = 0;
    for (let i = 0; i < r.buy.length; i++) signals += (r.buy[i] ? 1 : 0) + (r.sell[i] ? 1 : 0);
    return { ok: true, text: `In Ordnung · ${r.overlays.length} Linien im Chart, ${r.panes.length} im Fenster, ${signals} Signale` };
  } catch (e) {
    return { ok: false, text: scriptErrorMessage(e) };
  }
}
