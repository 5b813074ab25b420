// Whether the alert editor is open, and with which draft. Any page opens it through openAlertEditor.
import { create } from 'zustand';
import type { AlertCondition } from './alerts';

export interface AlertDraft {
  readonly id?: string;
  readonly symbol?: string;
  readonly name?: string;
  readonly condition?: AlertCondition | string;
  readonly value?: number;
}

interface AlertEditorState {
  readonly open: boolean;
  readonly draft: AlertDraft;
  /** When it was opened; part of the form's key so that every opening starts afresh. */
  readonly openedAt: number;
  close(): void;
}

export const useAlertEditor = create<AlertEditorState>()((set) => ({
  open: false,
  draft: {},
  openedAt: 0,
  close: () => set({ open: false }),
}));

export function openAlertEditor(draft: AlertDraft = {}): void {
  useAlertEditor.setState({ open: true, draft, openedAt: Date.now() });
}
