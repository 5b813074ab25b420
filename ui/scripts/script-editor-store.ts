// The one script editor of the application: callers open it with a request; a new request
// replaces the previous one, closing forgets the caller's candles and its apply function.
import { create } from 'zustand';
import type { Candle } from '../charts/market-types';
import { useAppStore } from '../core/store';
import { withScriptIndicator } from './chart-indicators';

export interface ScriptEditorRequest {
  /** The script shown first. */
  readonly id?: string;
  /** Candles to check the script against; the sample candles when absent. */
  readonly candles?: readonly Candle[];
  /** Called with the saved script's id by "Speichern und anwenden". */
  readonly onApply?: (id: string) => void;
}

interface ScriptEditorState {
  readonly open: boolean;
  readonly request: ScriptEditorRequest;
  /** Counts the openings, so each one starts from the requested script. */
  readonly opening: number;
}

export const useScriptEditor = create<ScriptEditorState>()(() => ({ open: false, request: {}, opening: 0 }));

export function openScriptEditor(request: ScriptEditorRequest = {}): void {
  useScriptEditor.setState((s) => ({ open: true, request, opening: s.opening + 1 }));
}

export function closeScriptEditor(): void {
  useScriptEditor.setState((s) => ({ open: false, request: { id: s.request.id } }));
}

/** The editor's "apply" for chart panels: the saved script joins the indicator list all charts share. */
export function addScriptToCharts(scriptId: string): void {
  const { settings, updateSettings } = useAppStore.getState();
  updateSettings({ chartIndicators: withScriptIndicator(settings.chartIndicators, scriptId) });
}
