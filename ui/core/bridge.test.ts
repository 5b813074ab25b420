import { describe, expect, it } from 'vitest';
import {
  besideDataFile,
  createHostBridge,
  createHostSecretStore,
  createPreviewBridge,
  createPreviewSecretStore,
  HostRefusal,
  makeHostCall,
  type HostChannel,
  type KeyValueStorage,
} from './bridge';

type Sent = { command: string; args: Record<string, unknown> };

type Posted = { text: string; page: string; seq: number };

function fakeHost(
  answers: Record<string, (args: Record<string, unknown>) => unknown>,
  post: (p: Posted) => void = () => {
    throw new TypeError('Load failed');
  },
) {
  const sent: Sent[] = [];
  const posted: Posted[] = [];
  const channel: HostChannel = {
    async postMessage(message) {
      sent.push(message);
      const answer = answers[message.command];
      if (!answer) throw new Error(`unexpected ${message.command}`);
      return answer(message.args);
    },
  };
  const call = makeHostCall(channel);
  const bridge = createHostBridge(call, async (text, page, seq) => {
    posted.push({ text, page, seq });
    post({ text, page, seq });
  });
  return { sent, posted, call, bridge, secrets: createHostSecretStore(call) };
}

function memoryStorage(): KeyValueStorage & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => void data.set(k, v),
    removeItem: (k) => void data.delete(k),
  };
}

describe('host mode', () => {
  it.each([
    ['an Error', new Error('Permission denied')],
    ['a text', 'Permission denied'],
    ['an object with a message', { message: 'Permission denied' }],
  ])('hands on a host failure given as %s as plain text', async (_label, failure) => {
    const { bridge } = fakeHost({
      save_state: () => {
        throw failure;
      },
    });
    await expect(bridge.saveState('{}')).rejects.toThrow(/^Permission denied$/);
  });

  it('posts the document numbered within the page load; the channel carries a closing save and one that never reached the host', async () => {
    let reachable = true;
    const { bridge, sent, posted } = fakeHost({ save_state: () => null }, () => {
      if (!reachable) throw new TypeError('Load failed');
    });
    await bridge.saveState('{"a":1}');
    await bridge.saveState('{"a":2}');
    reachable = false;
    await bridge.saveState('{"a":3}');
    await bridge.saveState('{"a":4}', true);
    expect(posted.map((p) => [p.text, p.seq])).toEqual([['{"a":1}', 1], ['{"a":2}', 2], ['{"a":3}', 3]]);
    const page = posted[0].page;
    expect(posted.every((p) => p.page === page)).toBe(true);
    expect(sent).toEqual([
      { command: 'save_state', args: { data: '{"a":3}', page, seq: 3 } },
      { command: 'save_state', args: { data: '{"a":4}', page, seq: 4 } },
    ]);
  });

  it('hands on the host refusing a posted save without trying the channel, and sends no lone surrogate', async () => {
    const { bridge, sent, posted } = fakeHost({ save_state: () => null }, () => {
      throw new HostRefusal('Kein Platz auf dem Datenträger');
    });
    await expect(bridge.saveState('{}')).rejects.toThrow(/^Kein Platz auf dem Datenträger$/);
    await expect(bridge.saveState('{"n":"\ud800"}')).rejects.toThrow('kein gültiger Text');
    await expect(bridge.saveState('{"n":"\ud800"}', true)).rejects.toThrow('kein gültiger Text');
    expect(posted).toHaveLength(1);
    expect(sent).toEqual([]);
  });

  it('saves a file only when the dialog gives a path', async () => {
    let path: unknown = null;
    const { bridge, sent } = fakeHost({ dialog_save: () => path, write_text_file: () => null });
    await expect(bridge.saveFile('buchungen.csv', 'a;b', 'csv', 'CSV')).resolves.toBe(false);
    expect(sent.map((s) => s.command)).toEqual(['dialog_save']);
    expect(sent[0].args).toEqual({ defaultName: 'buchungen.csv', filterName: 'CSV', extensions: ['csv'] });
    path = '/home/anna/buchungen.csv';
    await expect(bridge.saveFile('buchungen.csv', 'a;b', 'csv', 'CSV')).resolves.toBe(true);
    expect(sent.at(-1)).toEqual({ command: 'write_text_file', args: { path: '/home/anna/buchungen.csv', content: 'a;b' } });
  });

  it('writes binary data as base64 text, also when empty', async () => {
    const { bridge, sent } = fakeHost({ dialog_save: () => '/tmp/r.pdf', write_binary_file: () => null });
    await bridge.saveBinary('r.pdf', new Uint8Array([0, 255, 7]), 'pdf', 'PDF', 'application/pdf');
    await bridge.saveBinary('e.pdf', new Uint8Array(), 'pdf', 'PDF');
    const writes = sent.filter((s) => s.command === 'write_binary_file').map((s) => s.args.data);
    expect(writes).toEqual(['AP8H', '']);
  });

  it('fails an export when the write fails, so the caller can tell the user', async () => {
    const { bridge } = fakeHost({
      dialog_save: () => '/ro/x.json',
      write_text_file: () => {
        throw new Error('Read-only file system');
      },
    });
    await expect(bridge.saveFile('x.json', '{}', 'json', 'JSON')).rejects.toThrow('Read-only file system');
  });

  it.each([
    [null, null, 0],
    [[], null, 0],
    [['/a.json', '/b.json'], null, 0],
    [['/a.json'], 'inhalt', 1],
  ])('opens a text file from the dialog answer %j', async (answer, expected, reads) => {
    const { bridge, sent } = fakeHost({ dialog_open: () => answer, read_text_file: () => 'inhalt' });
    await expect(bridge.openTextFile('json', 'Sicherung')).resolves.toBe(expected);
    expect(sent.filter((s) => s.command === 'read_text_file')).toHaveLength(reads);
  });

  it('keeps an unreadable data file beside it and uses the secret commands', async () => {
    const { bridge, secrets, sent } = fakeHost({
      data_location: () => '/home/anna/.local/share/ch.kestrel/orlan-data.json',
      write_text_file: () => null,
      secret_get: () => 'tok',
      secret_set: () => null,
      secret_delete: () => null,
      open_url: () => null,
    });
    await expect(bridge.keepUnreadableCopy('{kaputt', 1700000000000)).resolves.toBe(
      '/home/anna/.local/share/ch.kestrel/orlan-data.unreadable-1700000000000.json',
    );
    expect(sent.at(-1)!.args).toEqual({ path: '/home/anna/.local/share/ch.kestrel/orlan-data.unreadable-1700000000000.json', content: '{kaputt' });
    await expect(secrets.get('session-token')).resolves.toBe('tok');
    await secrets.set('data-key', 'k');
    await secrets.remove('chat-key');
    await bridge.openUrl('https://example.org/');
    expect(sent.slice(-4)).toEqual([
      { command: 'secret_get', args: { name: 'session-token' } },
      { command: 'secret_set', args: { name: 'data-key', value: 'k' } },
      { command: 'secret_delete', args: { name: 'chat-key' } },
      { command: 'open_url', args: { url: 'https://example.org/' } },
    ]);
  });

  it.each([
    ['C:\\Users\\A\\AppData\\Roaming\\ch.kestrel\\orlan-data.json', 'C:\\Users\\A\\AppData\\Roaming\\ch.kestrel\\orlan-data.x-5.json'],
    ['/data/other.json', '/data/orlan-data.x-5.json'],
  ])('places copies beside %s', (path, expected) => {
    expect(besideDataFile(path, 'x', 5)).toBe(expected);
  });
});

describe('browser preview', () => {
  it('keeps the document, copies and secrets under their storage keys', async () => {
    const storage = memoryStorage();
    const bridge = createPreviewBridge(() => storage);
    const secrets = createPreviewSecretStore(() => storage);
    await expect(bridge.loadState()).resolves.toBeNull();
    await bridge.saveState('{"version":3}');
    await expect(bridge.loadState()).resolves.toBe('{"version":3}');
    await expect(bridge.dataLocation()).resolves.toBe('Browser (Vorschaumodus)');
    await expect(bridge.keepUnreadableCopy('{kaputt', 42)).resolves.toBe('orlan-data-unreadable-42');
    await secrets.set('session-token', 'abc');
    await expect(secrets.get('session-token')).resolves.toBe('abc');
    expect([...storage.data.keys()].sort()).toEqual(['orlan-data', 'orlan-data-unreadable-42', 'orlan-secret-session-token']);
    await secrets.remove('session-token');
    await expect(secrets.get('session-token')).resolves.toBeNull();
  });

  it('fails a save when browser storage refuses it', async () => {
    const bridge = createPreviewBridge(() => ({
      getItem: () => null,
      removeItem: () => {},
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    }));
    await expect(bridge.saveState('x')).rejects.toThrow('QuotaExceededError');
  });
});
