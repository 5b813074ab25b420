import { create } from 'zustand';

/** Which statement import is open: the bookings page and an account's editor open it, the overlay shows it. */
export const useStatementImport = create<{ open: boolean; accountId?: string; show(accountId?: string): void; hide(): void }>()((set) => ({
  open: false,
  show: (accountId) => set({ open: true, accountId }),
  hide: () => set({ open: false, accountId: undefined }),
}));
