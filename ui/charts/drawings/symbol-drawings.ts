// A symbol's drawings kept in the document: the chart's callbacks for one symbol, each reading the
// symbol's current list from the store at that moment (another window or the sync may have changed
// it since the chart was drawn) and writing it back through `setDrawings`.
import { useMemo } from 'react';
import type { Drawing } from '../../core/types';
import { useAppStore } from '../../core/store';

const NONE: readonly Drawing[] = [];

export const withDrawing = (list: readonly Drawing[], d: Drawing): readonly Drawing[] => [...list, d];
export const withUpdated = (list: readonly Drawing[], d: Drawing): readonly Drawing[] =>
  list.some((x) => x.id === d.id) ? list.map((x) => (x.id === d.id ? d : x)) : list;
export const withoutDrawing = (list: readonly Drawing[], id: string): readonly Drawing[] => list.filter((x) => x.id !== id);

export interface SymbolDrawings {
  readonly drawings: readonly Drawing[];
  readonly onDraw: (d: Drawing) => void;
  readonly onUpdate: (d: Drawing) => void;
  readonly onDelete: (id: string) => void;
}

/** The drawings of a symbol (as the chart panel was given it) and the chart callbacks that keep them. */
export function useSymbolDrawings(symbol: string): SymbolDrawings {
  const drawings = useAppStore((s) => s.drawings[symbol] ?? NONE);
  return useMemo(() => {
    const change = (f: (list: readonly Drawing[]) => readonly Drawing[]) => {
      const s = useAppStore.getState();
      const list = s.drawings[symbol] ?? NONE;
      const next = f(list);
      if (next !== list) s.setDrawings(symbol, next);
    };
    return {
      drawings,
      onDraw: (d) => change((l) => withDrawing(l, d)),
      onUpdate: (d) => change((l) => withUpdated(l, d)),
      onDelete: (id) => change((l) => (l.some((x) => x.id === id) ? withoutDrawing(l, id) : l)),
    };
  }, [symbol, drawings]);
}
