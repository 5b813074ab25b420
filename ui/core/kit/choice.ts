import { create } from 'zustand';

export type ChoiceAnswer = 'primary' | 'secondary' | null;

interface ChoiceState {
  readonly open: boolean;
  readonly title: string;
  readonly body: string;
  readonly primary: string;
  readonly secondary: string;
  readonly pending: ((answer: ChoiceAnswer) => void) | null;
}

export const useChoice = create<ChoiceState>()(() => ({
  open: false,
  title: '',
  body: '',
  primary: 'OK',
  secondary: 'Abbrechen',
  pending: null,
}));

/**
 * Asks one question. A question asked while another is open takes its place; the displaced
 * question answers `null` at once, so no caller waits forever.
 */
export function askChoice(title: string, body: string, primary = 'OK', secondary = 'Abbrechen'): Promise<ChoiceAnswer> {
  const displaced = useChoice.getState().pending;
  return new Promise<ChoiceAnswer>((resolve) => {
    useChoice.setState({ open: true, title, body, primary, secondary, pending: resolve });
    displaced?.(null);
  });
}

/** Answers the open question and closes the dialog; `null` for Escape, the backdrop or "Schliessen". */
export function answerChoice(answer: ChoiceAnswer): void {
  const { pending } = useChoice.getState();
  useChoice.setState({ open: false, pending: null });
  pending?.(answer);
}

/** A yes/no question whose only yes is the primary button. */
export async function confirmAction(title: string, body: string, primary = 'Löschen'): Promise<boolean> {
  return (await askChoice(title, body, primary, 'Abbrechen')) === 'primary';
}
