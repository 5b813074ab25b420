// The script language behind the chart's script instances.
import { expect, test } from 'vitest';
import { computeWithScripts, withScriptIndicator } from './chart-indicators';
import { candlesFromCloses } from './test-candles';

const bars = candlesFromCloses([10, 11, 12, 11, 13]);
const scripts = {
  a: { name: 'Mein RSI', code: 'plot(close, "C", "rot")\npane(rsi(close, 2), "RSI")\nhline(70)\nhline(30)\nbuy(close > 11.5)\nsell(bar_index == 3)' },
  plain: { name: 'Nur Linie', code: 'plot(sma(close, 2))' },
  broken: { name: 'Kaputt', code: 'x = 1\nplot(y)' },
};
const instance = (scriptId: string | undefined) => ({ id: 'i', type: 'script', params: [], ...(scriptId === undefined ? {} : { scriptId }) });
const options = { intraday: false, scripts };

test('plots become overlays, pane lines one pane named after the script, signals markers', () => {
  const out = computeWithScripts(instance('a'), bars, 0, options);
  expect(out).toEqual({
    label: 'Mein RSI',
    color: '#e0cfae',
    overlays: [{ s: [10, 11, 12, 11, 13], color: '#c4877a', width: 1.3 }],
    bands: [],
    panes: [{ label: 'Mein RSI', lines: [{ s: [null, null, 100, 50, expect.closeTo(250 / 3, 9)], color: '#8fa3bf', label: 'RSI' }], range: 'auto', levels: [70, 30] }],
    markers: [
      { i: 2, side: 'buy' },
      { i: 3, side: 'sell' },
      { i: 4, side: 'buy' },
    ],
  });
  expect(computeWithScripts(instance('plain'), bars, 1, options).panes).toEqual([]);
});

test.each([
  ['gone', undefined, 'Skript', 'Skript nicht gefunden'],
  ['gone', 'zz', 'Skript', 'Skript nicht gefunden'],
  ['a prototype name', 'constructor', 'Skript', 'Skript nicht gefunden'],
  ['failing', 'broken', 'Kaputt', 'Zeile 2: Unbekannter Name «y»'],
])('a %s script shows its error and draws nothing', (_what, id, label, error) => {
  expect(computeWithScripts(instance(id), bars, 0, options)).toEqual({ label, color: '#e0cfae', overlays: [], bands: [], panes: [], markers: [], error });
});

test('applying a script appends its instance to the shared list, or to the default list when there is none', () => {
  const kept = [{ id: 'x', type: 'rsi', params: [14] }];
  expect(withScriptIndicator(kept, 's1')).toEqual([...kept, { id: expect.any(String), type: 'script', params: [], scriptId: 's1' }]);
  expect(withScriptIndicator(undefined, 's1').map((i) => [i.type, i.params, i.scriptId])).toEqual([
    ['vol', [], undefined],
    ['sma', [50], undefined],
    ['script', [], 's1'],
  ]);
});
