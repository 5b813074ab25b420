// The one error a script run ends with. Its message leads with the line, so every place that shows
// it (editor status, chart legend, backtest page) shows the same "Zeile n: …" text.
export class ScriptError extends Error {
  readonly line: number;
  /** The message without the line prefix. */
  readonly detail: string;
  constructor(line: number, detail: string) {
    super(`Zeile ${line}: ${detail}`);
    this.name = 'ScriptError';
    this.line = line;
    this.detail = detail;
  }
}

/**
 * The text to show for anything a script run threw. A script must never take its caller down, so
 * an unexpected failure (a fault of ours rather than of the script) is shown as well.
 */
export function scriptErrorMessage(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
