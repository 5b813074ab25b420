// Minimal stand-in for the application store until the core's store lands: only the
// document's positions and settings, toasts and the position actions.
import { create } from 'zustand';
import { newId } from './ids';
import type { Position, PositionTx, Settings } from './types';

export interface Toast {
  readonly id: string;
  readonly text: string;
  readonly tone: 'ok' | 'error';
}

export interface AppState {
  readonly positions: readonly Position[];
  readonly settings: Settings;
  readonly toasts: readonly Toast[];
  toast(text: string, tone?: 'ok' | 'error'): void;
  addPositionTx(position: Pick<Position, 'symbol' | 'name' | 'type' | 'currency'>, entry: Omit<PositionTx, 'id'>): void;
  deletePositionTx(positionId: string, txId: string): void;
  addManualPosition(fields: Omit<Position, 'id'>): void;
  updatePosition(id: string, partial: Partial<Position>): void;
  deletePosition(id: string): void;
}

const byDate = (a: PositionTx, b: PositionTx) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0);

export const useAppStore = create<AppState>()((set) => ({
  positions: [],
  settings: { currency: 'CHF', userName: '', edition: 'business' },
  toasts: [],
  toast: (text, tone = 'ok') => {
    const id = newId();
    set((s) => ({ toasts: [...s.toasts, { id, text, tone }] }));
    setTimeout(() => set((s) => ({ toasts: s.toasts.filter((t) => t.id !== id) })), 3200);
  },
  addPositionTx: (position, entry) =>
    set((s) => {
      const tx: PositionTx = { ...entry, id: newId() };
      const existing = s.positions.find((p) => p.symbol === position.symbol);
      if (existing) {
        return { positions: s.positions.map((p) => (p === existing ? { ...p, txs: [...p.txs, tx].sort(byDate) } : p)) };
      }
      const fresh: Position = { id: newId(), symbol: position.symbol, name: position.name, type: position.type, currency: position.currency, txs: [tx] };
      return { positions: [...s.positions, fresh] };
    }),
  deletePositionTx: (positionId, txId) =>
    set((s) => ({
      positions: s.positions
        .map((p) => (p.id === positionId ? { ...p, txs: p.txs.filter((t) => t.id !== txId) } : p))
        .filter((p) => p.txs.length > 0),
    })),
  addManualPosition: (fields) => set((s) => ({ positions: [...s.positions, { ...fields, id: newId() }] })),
  updatePosition: (id, partial) => set((s) => ({ positions: s.positions.map((p) => (p.id === id ? { ...p, ...partial } : p)) })),
  deletePosition: (id) => set((s) => ({ positions: s.positions.filter((p) => p.id !== id) })),
}));
