import { create } from 'zustand';
import type { Account, Category, RecurringEntry, Transaction } from '../types';

export type EditorKind = 'tx' | 'account' | 'category' | 'recurring';
export type EditorItem = Partial<Transaction> | Partial<Account> | Partial<Category> | Partial<RecurringEntry>;

interface EditorState {
  readonly kind: EditorKind | null;
  readonly item: EditorItem | null;
  /** When the editor was opened; part of the form's key so every opening starts afresh. */
  readonly openedAt: number;
  edit(kind: EditorKind, item?: EditorItem): void;
  close(): void;
}

export const useEditor = create<EditorState>()((set) => ({
  kind: null,
  item: null,
  openedAt: 0,
  edit: (kind, item) => set({ kind, item: item ?? null, openedAt: Date.now() }),
  close: () => set({ kind: null, item: null }),
}));
