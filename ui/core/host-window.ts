// The frameless window's own controls. In the browser preview there is no window to control.
import { hostCall, isHost } from './bridge';

export type ResizeEdge = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';

function send(command: string, args?: Record<string, unknown>): void {
  if (!isHost) return;
  hostCall(command, args).catch((e: unknown) => console.error(command, e));
}

export function minimizeWindow(): void {
  send('window_minimize');
}

export function toggleMaximizeWindow(): void {
  send('window_toggle_maximize');
}

export function closeWindow(): void {
  send('window_close');
}

export function startWindowDrag(): void {
  send('window_start_drag');
}

export function startWindowResize(edge: ResizeEdge): void {
  send('window_start_resize', { edge });
}

export async function isWindowMaximized(): Promise<boolean> {
  if (!isHost) return false;
  try {
    return (await hostCall('window_is_maximized')) === true;
  } catch {
    return false;
  }
}

/** Calls back whenever the host reports a new window size; returns the unsubscribe function. */
export function onWindowResized(cb: (maximized: boolean) => void): () => void {
  const listener = (event: Event) => {
    const detail = (event as CustomEvent<{ maximized?: unknown }>).detail;
    cb(detail?.maximized === true);
  };
  window.addEventListener('kestrel:resized', listener);
  return () => window.removeEventListener('kestrel:resized', listener);
}
