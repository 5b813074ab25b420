// How the cloud sync learns of local changes: a plain shared record outside the store.
export interface SyncHooks {
  /** Called after every local change of the document while the document is kept in the cloud. */
  onLocalChange?: () => void;
  /** True while the sync itself replaces the document with a cloud version. */
  suppress: boolean;
}

export const syncHooks: SyncHooks = { suppress: false };
