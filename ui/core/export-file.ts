// Every export (backup, CSV lists, PDF reports) goes through here: the save dialog or download,
// a success toast when something was written, nothing on cancel, and an error toast when writing
// fails, so that a failed export is never silent.
import { hostBridge, type HostBridge } from './bridge';
import { useAppStore } from './store';

export interface ExportRequest {
  readonly defaultName: string;
  /** Without the dot, e.g. "csv". */
  readonly ext: string;
  /** The file-type filter's name in the save dialog, e.g. "CSV". */
  readonly filterName: string;
  /** The content: a text, or bytes for binary files. */
  readonly content: string | Uint8Array;
  /** Media type of a binary download in the browser preview. */
  readonly mediaType?: string;
  /** The toast after a successful export (German); none when absent. */
  readonly success?: string;
}

/** True when the file was written; false when cancelled or failed (the user has been told). */
export async function exportFile(
  request: ExportRequest,
  bridge: Pick<HostBridge, 'saveFile' | 'saveBinary'> = hostBridge,
  toast: (text: string, tone?: 'ok' | 'error') => void = (text, tone) => useAppStore.getState().toast(text, tone),
): Promise<boolean> {
  const { defaultName, ext, filterName, content } = request;
  try {
    const written =
      typeof content === 'string'
        ? await bridge.saveFile(defaultName, content, ext, filterName)
        : await bridge.saveBinary(defaultName, content, ext, filterName, request.mediaType);
    if (written && request.success) toast(request.success, 'ok');
    return written;
  } catch (e) {
    toast(`Export fehlgeschlagen: ${e instanceof Error ? e.message : String(e)}`, 'error');
    return false;
  }
}
