// Where the chart panel meets the script language and its editor. Neither is built into this
// part of the application yet: script indicators then show the engine's "not available" error,
// and the indicator dialog offers no buttons to write or edit a script.
import type { ScriptRunner } from './indicators/script-indicator';

export interface PanelScriptEditorRequest {
  /** The script shown first. */
  readonly id?: string;
  /** Called with the saved script's id by "Speichern und anwenden". */
  readonly onApply?: (id: string) => void;
}

export const panelScriptRunner: ScriptRunner | undefined = undefined;
export const openPanelScriptEditor: ((request: PanelScriptEditorRequest) => void) | undefined = undefined;
