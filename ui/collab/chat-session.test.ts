import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ConversationRecord, MessageRecord } from './collab-api';
import { createChatSession, LIST_INTERVAL_MS, MESSAGE_INTERVAL_MS, mergeMessages, type ChatSessionDeps } from './chat-session';

const conversation = (id: string, over: Partial<ConversationRecord> = {}): ConversationRecord => ({
  id,
  kind: 'team',
  nameCt: '',
  nameIv: '',
  keyVersion: 1,
  needsRotation: false,
  role: 'member',
  unread: 0,
  lastMessageAt: '',
  createdAt: '',
  members: [],
  keys: [],
  ...over,
});

const message = (id: number, senderId = 'b'): MessageRecord => ({ id, senderId, keyVersion: 1, ciphertext: `ct${id}`, iv: '', createdAt: '2026-03-02T09:00:00.000Z' });

/** A service whose messages are plain ids and which answers at once unless told to wait. */
function fakes(records: ConversationRecord[]) {
  const posted: MessageRecord[] = [];
  const afters: number[] = [];
  const reads: number[] = [];
  const rotated: string[] = [];
  let hold: Promise<void> | null = null;
  let nextId = 1;
  const deps: ChatSessionDeps = {
    ownUserId: async () => 'a',
    now: () => '2026-03-02T10:00:00.000Z',
    api: {
      list: async () => records.map((r) => ({ ...r })),
      messages: async (_, after) => {
        afters.push(after);
        const answer = posted.filter((m) => m.id > after).slice(0, 200);
        if (hold) await hold;
        return answer;
      },
      read: async (_, lastId) => void reads.push(lastId),
      leave: async () => {},
      remove: async () => {},
      lookup: async () => ({ id: 'x', email: '', displayName: '', publicKey: '' }),
    },
    ops: {
      decryptConversation: async ({ nameCt: _n, nameIv: _i, keys: _k, ...r }) => ({ ...r, name: r.id }),
      decryptMessages: async (_, ms) => ms.map((m) => ({ id: m.id, senderId: m.senderId, text: m.ciphertext, createdAt: m.createdAt })),
      sendMessage: async (_, text) => {
        const m = { ...message(nextId++, 'a'), ciphertext: text };
        posted.push(m);
        return m.id;
      },
      createConversation: async () => 'new',
      renameConversation: async () => {},
      addConversationMember: async () => {},
      removeConversationMember: async () => {},
      rotateConversation: async (r) => {
        rotated.push(r.id);
        const held = records.find((x) => x.id === r.id)!;
        Object.assign(held, { keyVersion: held.keyVersion + 1, needsRotation: false });
      },
    },
  };
  /** Someone else posts. */
  const others = (n: number) => {
    for (let i = 0; i < n; i++) posted.push(message(nextId++));
  };
  const holdAnswers = () => {
    let release = () => {};
    hold = new Promise<void>((r) => (release = r));
    return () => {
      hold = null;
      release();
    };
  };
  return { deps, posted, afters, reads, rotated, others, holdAnswers };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const ids = (s: ReturnType<typeof createChatSession>, id = 'c1') => (s.store.getState().messages[id] ?? []).map((m) => m.id);

describe('polling the open conversation', () => {
  it('brings a history of 450 messages in steps of 200, 200 and 50, one step per tick, and marks each read', async () => {
    const f = fakes([conversation('c1')]);
    f.others(450);
    const s = createChatSession(f.deps);
    await s.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(ids(s)).toHaveLength(200);
    await vi.advanceTimersByTimeAsync(MESSAGE_INTERVAL_MS);
    expect(ids(s)).toHaveLength(400);
    await vi.advanceTimersByTimeAsync(MESSAGE_INTERVAL_MS);
    expect(ids(s)).toEqual(Array.from({ length: 450 }, (_, i) => i + 1));
    await vi.advanceTimersByTimeAsync(MESSAGE_INTERVAL_MS);
    expect(f.afters).toEqual([0, 200, 400, 450]);
    expect(f.reads).toEqual([200, 400, 450]);
    s.stop();
  });

  it('skips nothing that others posted just before a send, and holds every id once', async () => {
    const f = fakes([conversation('c1')]);
    f.others(3);
    const s = createChatSession(f.deps);
    await s.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(ids(s)).toEqual([1, 2, 3]);
    f.others(2); // 4 and 5 arrive on the service before this device sends 6
    expect(await s.send('  meine Antwort  ')).toBe(true);
    expect(ids(s)).toEqual([1, 2, 3, 6]);
    expect(s.store.getState().messages.c1.at(-1)).toMatchObject({ senderId: 'a', text: 'meine Antwort' });
    await vi.advanceTimersByTimeAsync(MESSAGE_INTERVAL_MS);
    expect(f.afters.at(-1)).toBe(3);
    expect(ids(s)).toEqual([1, 2, 3, 4, 5, 6]);
    await vi.advanceTimersByTimeAsync(MESSAGE_INTERVAL_MS);
    expect(f.afters.at(-1)).toBe(6);
    s.stop();
  });

  it('does not duplicate when a slow poll overlaps the next one', async () => {
    const f = fakes([conversation('c1')]);
    f.others(2);
    const s = createChatSession(f.deps);
    const release = f.holdAnswers();
    await s.start();
    await vi.advanceTimersByTimeAsync(MESSAGE_INTERVAL_MS * 2);
    expect(f.afters).toEqual([0, 0, 0]);
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(ids(s)).toEqual([1, 2]);
    s.stop();
  });

  it('drops answers that arrive after the page closed and stops asking', async () => {
    const f = fakes([conversation('c1')]);
    f.others(2);
    const s = createChatSession(f.deps);
    const release = f.holdAnswers();
    await s.start();
    s.stop();
    release();
    await vi.advanceTimersByTimeAsync(LIST_INTERVAL_MS * 2);
    expect(ids(s)).toEqual([]);
    expect(f.afters).toEqual([0]);
  });

  it('restarts at once when the list brings a new key version for the open conversation', async () => {
    const records = [conversation('c1')];
    const f = fakes(records);
    const s = createChatSession(f.deps);
    await s.start();
    await vi.advanceTimersByTimeAsync(1000);
    expect(f.afters).toHaveLength(1);
    records[0] = { ...records[0], keyVersion: 2 };
    f.others(1);
    await vi.advanceTimersByTimeAsync(LIST_INTERVAL_MS - 1000);
    // The list at 15 s restarts the poll; the next regular tick after 16 s would be too late.
    expect(ids(s)).toEqual([1]);
    s.stop();
  });
});

describe('the conversation list', () => {
  it('renews the key of conversations this user owns and the service flags, before showing the list', async () => {
    const records = [conversation('own', { role: 'owner', needsRotation: true }), conversation('other', { needsRotation: true })];
    const f = fakes(records);
    const s = createChatSession(f.deps);
    await s.start();
    expect(f.rotated).toEqual(['own']);
    expect(s.store.getState().conversations.map((c) => [c.id, c.keyVersion])).toEqual([
      ['own', 2],
      ['other', 1],
    ]);
    expect(s.store.getState().selectedId).toBe('own');
    s.stop();
  });

  it('a failed send shows the error and hands the text back', async () => {
    const f = fakes([conversation('c1')]);
    f.deps.ops.sendMessage = async () => {
      throw new Error('Server nicht erreichbar.');
    };
    const s = createChatSession(f.deps);
    await s.start();
    expect(await s.send('Hallo')).toBe(false);
    expect(s.store.getState().error).toBe('Server nicht erreichbar.');
    expect(ids(s)).toEqual([]);
    s.stop();
  });
});

describe('mergeMessages', () => {
  const m = (id: number) => ({ id, senderId: 'a', text: String(id), createdAt: '' });
  it.each([
    ['appends newer ids', [1, 2], [3, 4], [1, 2, 3, 4]],
    ['fills a gap in id order', [1, 2, 6], [3, 4, 5, 6], [1, 2, 3, 4, 5, 6]],
    ['ignores ids already held and repeats within the batch', [1, 2], [2, 2, 3, 3], [1, 2, 3]],
  ])('%s', (_, held, incoming, out) => {
    expect(mergeMessages(held.map(m), incoming.map(m)).map((x) => x.id)).toEqual(out);
  });
  it('keeps the held list itself when nothing is new', () => {
    const held = [m(1)];
    expect(mergeMessages(held, [m(1)])).toBe(held);
  });
});
