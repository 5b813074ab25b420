// The entry point every caller uses: chart indicators, the editor's live check and the backtester.
import type { Candle } from '../charts/market-types';
import { evaluate, type ScriptResult } from './evaluator';
import { parse } from './parser';
import type { Program } from './syntax';

export type { ScriptLine, ScriptResult, OutputSeries } from './evaluator';
export { ScriptError, scriptErrorMessage } from './script-error';

export const PARSE_CACHE_SIZE = 50;

/** Code text to its tree; the earliest added entry goes first, a hit does not refresh an entry. */
const parseCache = new Map<string, Program>();

export function parseCached(code: string): Program {
  const hit = parseCache.get(code);
  if (hit) return hit;
  const program = parse(code);
  parseCache.set(code, program);
  if (parseCache.size > PARSE_CACHE_SIZE) parseCache.delete(parseCache.keys().next().value!);
  return program;
}

/** Whether a code text is in the parse cache; for tests. */
export function isParseCached(code: string): boolean {
  return parseCache.has(code);
}

/** Runs a script on the candles; fails with a `ScriptError` whose message begins "Zeile <n>: ". */
export function runScript(code: string, candles: readonly Candle[]): ScriptResult {
  return evaluate(parseCached(code), candles);
}
