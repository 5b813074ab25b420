// The three replacements of the settings page change only the document.
import { describe, expect, it } from 'vitest';
import { emptyDocument } from '../document';
import { sampleDocument } from '../sample-document';
import { createAppStore } from '../store';
import { withoutByteOrderMark, failureText, backupFileName } from './backup';

function store() {
  const s = createAppStore({
    bridge: {
      loadState: async () => null,
      saveState: async () => {},
      dataLocation: async () => '/tmp/orlan-data.json',
      keepUnreadableCopy: async () => '',
    },
    today: () => '2026-03-20',
    sampleDocument: () => sampleDocument({ now: new Date(2026, 2, 20, 9) }),
    log: () => {},
    now: () => 0,
  });
  s.setState({ loaded: true, device: { ...s.getState().device, storage: 'cloud', account: { email: 'a@b.ch' } } });
  return s;
}

describe('replacing the document', () => {
  it('"Alle Daten löschen" empties the document but keeps the edition, the device and the sign-in', () => {
    const s = store();
    s.getState().loadDemo();
    s.setState({ settings: { ...s.getState().settings, edition: 'business', userName: 'Anna' } });
    const device = s.getState().device;
    s.getState().reset();
    const after = s.getState();
    expect(after.accounts).toEqual([]);
    expect(after.transactions).toEqual([]);
    expect(after.settings).toEqual({ ...emptyDocument().settings, edition: 'business' });
    expect(after.device).toBe(device);
    expect(after.firstRun).toBe(false);
  });

  it('a restore with a byte-order mark in front reads like one without', () => {
    const s = store();
    s.getState().loadDemo();
    const text = s.getState().exportData();
    s.getState().reset();
    expect(() => s.getState().importData(text.replace(/^/, '\ufeff'))).toThrow();
    s.getState().importData(withoutByteOrderMark('\ufeff' + text));
    expect(s.getState().exportData()).toBe(text);
    expect(withoutByteOrderMark(text)).toBe(text);
  });

  it('names failures the way the error toast shows them', () => {
    const s = store();
    const failure = (text: string) => {
      try {
        s.getState().importData(text);
      } catch (e) {
        return failureText(e);
      }
      return 'no failure';
    };
    expect(failure('{"accounts": []}')).toBe('Error: Ungültige Sicherungsdatei');
    expect(failure('{"accounts": [')).toMatch(/JSON/);
    expect(backupFileName('2026-03-20')).toBe('kestrel-backup-2026-03-20.json');
  });
});
