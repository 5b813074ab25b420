process.env.TZ = 'Europe/Zurich';
import { describe, expect, it } from 'vitest';
import type { Member } from './collab-api';
import { dayGroups, initials, senderName, splitSymbols } from './chat-text';

describe('symbol links', () => {
  it.each([
    ['$nesn.sw in lower case', 'Kauf $nesn.sw jetzt', [{ text: 'Kauf ' }, { symbol: 'NESN.SW' }, { text: ' jetzt' }]],
    ['a full stop after the symbol stays text', 'Siehe $NESN.SW.', [{ text: 'Siehe ' }, { symbol: 'NESN.SW' }, { text: '.' }]],
    ['a single letter stays text', 'Nur $A hier', [{ text: 'Nur $A hier' }]],
    ['two links and line breaks', '$AAPL\nund $BRK-B', [{ symbol: 'AAPL' }, { text: '\nund ' }, { symbol: 'BRK-B' }]],
    ['an amount is not a symbol', 'Kostet $ 12', [{ text: 'Kostet $ 12' }]],
    ['markup stays text', '<b>$ROG</b>', [{ text: '<b>' }, { symbol: 'ROG' }, { text: '</b>' }]],
  ])('%s', (_, text, parts) => {
    expect(splitSymbols(text)).toEqual(parts);
  });

  it('takes at most 21 characters after the dollar sign', () => {
    expect(splitSymbols('$ABCDEFGHIJKLMNOPQRSTUVWXYZ')).toEqual([{ symbol: 'ABCDEFGHIJKLMNOPQRSTU' }, { text: 'VWXYZ' }]);
  });
});

describe('names', () => {
  const members: Member[] = [
    { id: 'a', email: 'anna@example.ch', displayName: 'Anna Muster', role: 'owner', publicKey: '' },
    { id: 'b', email: 'beat.keller@example.ch', displayName: '', role: 'member', publicKey: '' },
  ];
  it.each([
    ['a', 'a', 'Sie'],
    ['a', 'b', 'Anna Muster'],
    ['b', 'a', 'beat.keller@example.ch'],
    ['z', 'a', 'Ehemaliges Mitglied'],
  ])('sender %s seen by %s shows as %s', (sender, own, name) => {
    expect(senderName(sender, own, members)).toBe(name);
  });
  it.each([
    ['Anna Muster', 'AM'],
    ['beat.keller@example.ch', 'BK'],
    ['  eva  ', 'E'],
    ['ünal öz-kaya von Rohr', 'ÜÖ'],
  ])('initials of %j are %s', (name, out) => {
    expect(initials(name)).toBe(out);
  });
});

describe('day groups', () => {
  it('groups consecutive messages by the local day and heads them in upper case', () => {
    const m = (id: number, createdAt: string) => ({ id, senderId: 'a', text: '', createdAt });
    // 23:30 UTC on 1 March is already 2 March in Zurich, where the tests run.
    const groups = dayGroups([m(1, '2026-03-01T10:00:00.000Z'), m(2, '2026-03-01T23:30:00.000Z'), m(3, '2026-03-02T08:00:00.000Z')]);
    expect(groups.map((g) => [g.day, g.messages.map((x) => x.id)])).toEqual([
      ['2026-03-01', [1]],
      ['2026-03-02', [2, 3]],
    ]);
    expect(groups[0].title).toBe('SONNTAG, 1. MÄRZ');
  });
});
