// A stand-in for the desktop host's page channel, installed before the interface loads. It answers the
// commands from memory and records every call, so journeys can check what the interface asks of the host.
import type { Page } from '@playwright/test';

export interface HostCallRecord {
  readonly command: string;
  readonly args: Record<string, unknown>;
}

export interface FakeHostOptions {
  /** Answer of `dialog_save`; null means the user cancelled. */
  readonly savePath?: string | null;
  /** Files the open dialog may return, by path. */
  readonly files?: Record<string, string>;
}

export async function installFakeHost(page: Page, options: FakeHostOptions = {}): Promise<void> {
  await page.addInitScript((opts: FakeHostOptions) => {
    const w = window as unknown as {
      __calls: HostCallRecord[];
      __files: Record<string, string>;
      webkit: unknown;
    };
    w.__calls = [];
    w.__files = { ...(opts.files ?? {}) };
    const openPaths = Object.keys(opts.files ?? {});
    const answer = (command: string, args: Record<string, unknown>): unknown => {
      switch (command) {
        case 'load_state':
          return sessionStorage.getItem('fake-host-data');
        case 'save_state':
          sessionStorage.setItem('fake-host-data', String(args.data));
          return null;
        case 'data_location':
          return '/home/anna/.local/share/kestrel/orlan-data.json';
        case 'dialog_save':
          return opts.savePath === undefined ? '/home/anna/backup.json' : opts.savePath;
        case 'dialog_open':
          return openPaths.length ? [openPaths[0]] : null;
        case 'write_text_file':
          w.__files[String(args.path)] = String(args.content);
          return null;
        case 'read_text_file':
          return w.__files[String(args.path)] ?? null;
        case 'window_is_maximized':
          return false;
        default:
          return null;
      }
    };
    w.webkit = {
      messageHandlers: {
        kestrel: {
          postMessage(message: { command: string; args: Record<string, unknown> }) {
            w.__calls.push({ command: message.command, args: message.args });
            return Promise.resolve(answer(message.command, message.args ?? {}));
          },
        },
      },
    };
  }, options);
}

export function hostCalls(page: Page, command?: string): Promise<HostCallRecord[]> {
  return page.evaluate(
    (c) => (window as unknown as { __calls: HostCallRecord[] }).__calls.filter((x) => !c || x.command === c),
    command,
  );
}

export function hostFiles(page: Page): Promise<Record<string, string>> {
  return page.evaluate(() => (window as unknown as { __files: Record<string, string> }).__files);
}
