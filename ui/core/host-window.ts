// Stand-in for the window operations until the core module lands.
import { hostCall } from './bridge';

type Edge = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';

const call = (command: string, args: Record<string, unknown> = {}) => {
  hostCall(command, args).catch((e: unknown) => console.error(e));
};

export function minimizeWindow(): void {
  call('window_minimize');
}
export function toggleMaximizeWindow(): void {
  call('window_toggle_maximize');
}
export function closeWindow(): void {
  call('window_close');
}
export function startWindowDrag(): void {
  call('window_start_drag');
}
export function startWindowResize(edge: Edge): void {
  call('window_start_resize', { edge });
}
export async function isWindowMaximized(): Promise<boolean> {
  return Boolean(await hostCall('window_is_maximized'));
}
export function onWindowResized(cb: (maximized: boolean) => void): () => void {
  const listener = (e: Event) => cb(Boolean((e as CustomEvent<{ maximized?: boolean }>).detail?.maximized));
  window.addEventListener('kestrel:resized', listener);
  return () => window.removeEventListener('kestrel:resized', listener);
}
