// Backup export and restore as the settings page runs them.
import { hostBridge } from '../bridge';
import { confirmAction } from '../kit/choice';
import { today } from '../format';
import { useAppStore } from '../store';

export const backupFileName = (date: string) => `kestrel-backup-${date}.json`;

/** A text editor or another system may have put a byte-order mark in front of the JSON. */
export const withoutByteOrderMark = (text: string) => (text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);

/** Writes the backup; the toast only when the file was actually written (a cancelled dialog says nothing). */
export async function exportBackup(): Promise<void> {
  const store = useAppStore.getState();
  try {
    const written = await hostBridge.saveFile(backupFileName(today()), store.exportData(), 'json', 'Kestrel-Backup');
    if (written) store.toast('Backup gespeichert');
  } catch (e) {
    console.error(e);
  }
}

/** The failure text as the user sees it after "Import fehlgeschlagen: ". */
export function failureText(e: unknown): string {
  if (e instanceof SyntaxError) return e.message;
  if (e instanceof Error) return `${e.name}: ${e.message}`;
  return String(e);
}

export async function restoreBackup(): Promise<void> {
  let text: string | null;
  try {
    text = await hostBridge.openTextFile('json', 'Kestrel-Backup');
  } catch (e) {
    useAppStore.getState().toast(`Import fehlgeschlagen: ${failureText(e)}`, 'error');
    return;
  }
  if (text === null) return;
  const ok = await confirmAction(
    'Backup wiederherstellen?',
    'Alle aktuellen Daten werden durch das Backup ersetzt.',
    'Wiederherstellen',
  );
  if (!ok) return;
  const store = useAppStore.getState();
  try {
    store.importData(withoutByteOrderMark(text));
    store.toast('Backup wiederhergestellt');
  } catch (e) {
    store.toast(`Import fehlgeschlagen: ${failureText(e)}`, 'error');
  }
}
