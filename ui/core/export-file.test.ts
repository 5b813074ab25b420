import { describe, expect, it } from 'vitest';
import { exportFile } from './export-file';

type Outcome = boolean | Error;

function fakeBridge(outcome: Outcome) {
  const calls: string[] = [];
  const answer = async (kind: string) => {
    calls.push(kind);
    if (outcome instanceof Error) throw outcome;
    return outcome;
  };
  return {
    calls,
    bridge: { saveFile: () => answer('text'), saveBinary: () => answer('binary') },
  };
}

describe('exportFile', () => {
  it.each<[string, Outcome, string | Uint8Array, boolean, [string, string | undefined][]]>([
    ['a written text file', true, 'a;b', true, [['Exportiert', 'ok']]],
    ['a cancelled dialog', false, 'a;b', false, []],
    ['a failed write', new Error('Permission denied'), 'a;b', false, [['Export fehlgeschlagen: Permission denied', 'error']]],
    ['a failed binary write', new Error('Disk full'), new Uint8Array([1]), false, [['Export fehlgeschlagen: Disk full', 'error']]],
  ])('tells the user about %s', async (_label, outcome, content, result, toasts) => {
    const { bridge, calls } = fakeBridge(outcome);
    const shown: [string, string | undefined][] = [];
    const written = await exportFile(
      { defaultName: 'x', ext: 'csv', filterName: 'CSV', content, success: 'Exportiert' },
      bridge,
      (text, tone) => shown.push([text, tone]),
    );
    expect(written).toBe(result);
    expect(shown).toEqual(toasts);
    expect(calls).toEqual([typeof content === 'string' ? 'text' : 'binary']);
  });
});
