// Stand-in for the host bridge until the core module lands.
interface KestrelChannel {
  postMessage(message: { command: string; args: Record<string, unknown> }): Promise<unknown>;
}
interface HostGlobal {
  webkit?: { messageHandlers?: { kestrel?: KestrelChannel } };
}

function channel(): KestrelChannel | undefined {
  return (globalThis as unknown as HostGlobal).webkit?.messageHandlers?.kestrel;
}

export const isHost: boolean = channel() !== undefined;

export async function hostCall(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const ch = channel();
  if (!ch) throw new Error('Kein Host');
  try {
    return await ch.postMessage({ command, args });
  } catch (e) {
    throw new Error(e instanceof Error ? e.message : String(e));
  }
}

function download(name: string, data: BlobPart, type: string): void {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.click();
  URL.revokeObjectURL(url);
}

export const hostBridge = {
  async loadState(): Promise<string | null> {
    if (isHost) return (await hostCall('load_state')) as string | null;
    return localStorage.getItem('orlan-data');
  },
  async saveState(text: string): Promise<void> {
    if (isHost) await hostCall('save_state', { data: text });
    else localStorage.setItem('orlan-data', text);
  },
  async dataLocation(): Promise<string> {
    if (isHost) return String(await hostCall('data_location'));
    return 'Browser (Vorschaumodus)';
  },
  async saveFile(defaultName: string, text: string, ext: string, filterName: string): Promise<boolean> {
    if (isHost) {
      const path = await hostCall('dialog_save', { defaultName, filterName, extensions: [ext] });
      if (typeof path !== 'string') return false;
      await hostCall('write_text_file', { path, content: text });
      return true;
    }
    download(defaultName, text, 'text/plain;charset=utf-8');
    return true;
  },
  async saveBinary(
    defaultName: string,
    bytes: Uint8Array,
    ext: string,
    filterName: string,
    mediaType = 'application/octet-stream',
  ): Promise<boolean> {
    if (isHost) {
      const path = await hostCall('dialog_save', { defaultName, filterName, extensions: [ext] });
      if (typeof path !== 'string') return false;
      await hostCall('write_binary_file', { path, data: Array.from(bytes) });
      return true;
    }
    download(defaultName, bytes as BlobPart, mediaType);
    return true;
  },
  async openTextFile(ext: string, filterName: string): Promise<string | null> {
    if (isHost) {
      const paths = await hostCall('dialog_open', { filterName, extensions: [ext] });
      if (!Array.isArray(paths) || paths.length !== 1) return null;
      return String(await hostCall('read_text_file', { path: paths[0] }));
    }
    return new Promise((resolve) => {
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = '.' + ext;
      input.onchange = () => {
        const file = input.files?.[0];
        if (!file) resolve(null);
        else void file.text().then(resolve);
      };
      input.click();
    });
  },
  async openUrl(url: string): Promise<void> {
    if (isHost) await hostCall('open_url', { url });
    else window.open(url, '_blank', 'noopener');
  },
};

export const secretStore = {
  async get(name: string): Promise<string | null> {
    if (isHost) return (await hostCall('secret_get', { name })) as string | null;
    return localStorage.getItem('orlan-secret-' + name);
  },
  async set(name: string, value: string): Promise<void> {
    if (isHost) await hostCall('secret_set', { name, value });
    else localStorage.setItem('orlan-secret-' + name, value);
  },
  async remove(name: string): Promise<void> {
    if (isHost) await hostCall('secret_delete', { name });
    else localStorage.removeItem('orlan-secret-' + name);
  },
};
