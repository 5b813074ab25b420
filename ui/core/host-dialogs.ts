// The host's native file dialogs, loaded on first use.
import type { HostCall } from './bridge';

/** The path chosen in the native save dialog, or null when cancelled. */
export async function chooseSavePath(call: HostCall, defaultName: string, ext: string, filterName: string): Promise<string | null> {
  const path = await call('dialog_save', { defaultName, filterName, extensions: [ext] });
  return typeof path === 'string' && path !== '' ? path : null;
}

/** The one path chosen in the native open dialog; null when cancelled or when not exactly one came back. */
export async function chooseOpenPath(call: HostCall, ext: string, filterName: string): Promise<string | null> {
  const paths = await call('dialog_open', { filterName, extensions: [ext] });
  if (typeof paths === 'string') return paths;
  if (!Array.isArray(paths) || paths.length !== 1 || typeof paths[0] !== 'string') return null;
  return paths[0];
}

/** The native message box; true only for OK in a confirmation. */
export async function messageBox(call: HostCall, message: string, kind: 'alert' | 'confirm'): Promise<boolean> {
  return (await call('dialog_message', { message, kind })) === true;
}
