// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { expect, it } from 'vitest';
import type { Drawing } from '../../core/types';
import { useAppStore } from '../../core/store';
import { useSymbolDrawings, type SymbolDrawings } from './symbol-drawings';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const line = (id: string, p: number): Drawing => ({ id, kind: 'hline', points: [{ t: 0, p }] });

it('keeps each symbol its own list and works on the list in the store at that moment', () => {
  useAppStore.setState({ drawings: { 'NESN.SW': [line('n', 90)] } });
  let api: SymbolDrawings | null = null;
  function Probe() {
    api = useSymbolDrawings('AAPL');
    return null;
  }
  const root = createRoot(document.createElement('div'));
  act(() => root.render(<Probe />));
  const callbacks = api!;
  expect(callbacks.drawings).toEqual([]);
  act(() => callbacks.onDraw(line('a', 100)));
  // A drawing added elsewhere meanwhile (another chart of the symbol, a sync) is kept.
  act(() => useAppStore.getState().setDrawings('AAPL', [...useAppStore.getState().drawings.AAPL, line('b', 110)]));
  act(() => callbacks.onDraw(line('c', 120)));
  act(() => callbacks.onUpdate(line('a', 101)));
  act(() => callbacks.onDelete('b'));
  expect(useAppStore.getState().drawings.AAPL).toEqual([line('a', 101), line('c', 120)]);
  expect(api!.drawings).toEqual([line('a', 101), line('c', 120)]);
  expect(useAppStore.getState().drawings['NESN.SW']).toEqual([line('n', 90)]);
  // An update of a drawing that was deleted meanwhile does not bring it back.
  act(() => callbacks.onUpdate(line('b', 130)));
  expect(useAppStore.getState().drawings.AAPL).toHaveLength(2);
  act(() => root.unmount());
});
