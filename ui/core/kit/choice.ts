// Minimal stand-in for the choice dialog until the shell's version lands.
export type ChoiceAnswer = 'primary' | 'secondary' | undefined;

export async function askChoice(title: string, body: string, primary: string): Promise<ChoiceAnswer> {
  return window.confirm(`${title}\n\n${body}`) ? 'primary' : primary ? 'secondary' : undefined;
}

export async function confirmAction(title: string, body: string): Promise<boolean> {
  return window.confirm(`${title}\n\n${body}`);
}
