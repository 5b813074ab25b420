// The security page's way into the alert editor.
import { useAppStore } from '../../core/store';

export interface AlertDraft {
  readonly symbol: string;
  readonly name: string;
  readonly condition: 'above' | 'below';
  readonly value: number | undefined;
}

/** Opens the alert editor with the draft; the alerts page until the editor dialog is built in. */
export function openSecurityAlert(draft: AlertDraft): void {
  void draft;
  useAppStore.getState().go('alerts');
}
