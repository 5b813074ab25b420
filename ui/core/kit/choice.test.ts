import { describe, expect, it } from 'vitest';
import { answerChoice, askChoice, confirmAction, useChoice } from './choice';

describe('choice dialog', () => {
  it('answers the button pressed, or null when closed without one', async () => {
    for (const answer of ['primary', 'secondary', null] as const) {
      const pending = askChoice('Titel', 'Text');
      expect(useChoice.getState()).toMatchObject({ open: true, title: 'Titel', primary: 'OK', secondary: 'Abbrechen' });
      answerChoice(answer);
      await expect(pending).resolves.toBe(answer);
      expect(useChoice.getState().open).toBe(false);
    }
  });

  it('a question asked while another is open takes its place; the displaced one answers null', async () => {
    const first = askChoice('Erste', 'a', 'Ja', 'Nein');
    const second = confirmAction('Zweite', 'b');
    await expect(first).resolves.toBeNull();
    expect(useChoice.getState()).toMatchObject({ open: true, title: 'Zweite', primary: 'Löschen', secondary: 'Abbrechen' });
    answerChoice('primary');
    await expect(second).resolves.toBe(true);
  });

  it('a confirmation is true only for the primary button', async () => {
    for (const [answer, expected] of [
      ['primary', true],
      ['secondary', false],
      [null, false],
    ] as const) {
      const pending = confirmAction('Löschen?', 'Text', 'Entfernen');
      expect(useChoice.getState().primary).toBe('Entfernen');
      answerChoice(answer);
      await expect(pending).resolves.toBe(expected);
    }
  });
});
