import { describe, expect, it } from 'vitest';
import type { Script } from '../core/types';
import { pickerGroups, pickerScripts, withParam } from './indicator-list';

describe('pickerGroups', () => {
  const listed = (search: string) => pickerGroups(search).map((g) => [g.group, g.types.map((t) => t.type)]);

  it('finds entries by label or description, ignoring case and surrounding spaces', () => {
    expect(listed('  bollinger ')).toEqual([['Volatilität', ['bb']]]);
    expect(listed('RSI')).toEqual([
      ['Momentum', ['rsi', 'stochrsi']],
      ['Volumen', ['mfi']], // "RSI mit Volumen"
    ]);
  });

  it('lists every group without a search and none for a search without matches', () => {
    expect(pickerGroups('').map((g) => g.group)).toEqual(['Trend', 'Momentum', 'Volatilität', 'Volumen']);
    expect(pickerGroups('xyz')).toEqual([]);
  });
});

describe('pickerScripts', () => {
  it('lists the scripts whose name contains the search', () => {
    const scripts: Script[] = [
      { id: '1', name: 'Mein Crossover', code: '', updatedAt: '' },
      { id: '2', name: 'RSI-Filter', code: '', updatedAt: '' },
    ];
    expect(pickerScripts(scripts, 'cross').map((s) => s.id)).toEqual(['1']);
    expect(pickerScripts(scripts, '')).toHaveLength(2);
  });
});

describe('withParam', () => {
  const list = [
    { id: 'a', type: 'bb', params: [20, 2] },
    { id: 'b', type: 'sma', params: [50] },
  ];

  it.each([
    ['30', [30, 2]],
    ['2,5', [20, 2.5]],
  ])('replaces a parameter with %j', (text, params) => {
    const index = text === '30' ? 0 : 1;
    const next = withParam(list, 'a', index, text, [20, 2]);
    expect(next[0].params).toEqual(params);
    expect(next[1]).toBe(list[1]);
  });

  it.each(['0', '-3', '', 'abc', 'Infinity'])('ignores %j', (text) => {
    expect(withParam(list, 'a', 0, text, [20, 2])).toBe(list);
  });

  it('fills parameters a stored instance lacks with the defaults', () => {
    const short = [{ id: 'k', type: 'keltner', params: [] }];
    expect(withParam(short, 'k', 1, '3', [20, 2])[0].params).toEqual([20, 3]);
  });
});
