// Script errors are composed of a line prefix and a message with filled-in parts; both halves
// must translate.
import { expect, test } from 'vitest';
import scripts from '../../assets/i18n/scripts.json';
import { buildTable, createTranslator } from '../core/i18n';
import { runScript } from './run-script';

const en = createTranslator(buildTable([scripts], 'en'));

function message(code: string): string {
  try {
    runScript(code, []);
  } catch (e) {
    return (e as Error).message;
  }
  throw new Error('no error');
}

test.each([
  ['x = 1\nplot(y)', 'Line 2: Unknown name «y»'],
  ['plot(close', 'Line 1: «)» expected, found «end»'],
  ['x = sma(close,\n2)', 'Line 1: Unexpected: «end of line»'],
  ['buy("x")', 'Line 1: buy needs a series'],
  ['close = 1', 'Line 1: «close» is reserved'],
  ['x = sma(close, 0)', 'Line 1: Length must be between 1 and 5000'],
])('%j reads in English as %j', (code, english) => {
  expect(en(message(code))).toBe(english);
});

test('the status line reads in English', () => {
  expect(en('In Ordnung · 2 Linien im Chart, 1 im Fenster, 14 Signale')).toBe('OK · 2 lines on the chart, 1 in the pane, 14 signals');
});
