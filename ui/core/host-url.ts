// Opening a link with the system's default handler, loaded on first use.
import type { HostCall } from './bridge';

export async function openExternal(call: HostCall, url: string): Promise<void> {
  await call('open_url', { url });
}
