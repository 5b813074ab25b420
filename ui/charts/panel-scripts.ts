// Where the chart panel meets the script language and its editor.
import { runScript } from '../scripts/run-script';
import { openScriptEditor } from '../scripts/script-editor-store';
import type { ScriptRunner } from './indicators/script-indicator';

export interface PanelScriptEditorRequest {
  /** The script shown first. */
  readonly id?: string;
  /** Called with the saved script's id by "Speichern und anwenden". */
  readonly onApply?: (id: string) => void;
}

export const panelScriptRunner: ScriptRunner = runScript;
export const openPanelScriptEditor = (request: PanelScriptEditorRequest): void => openScriptEditor(request);
