// The chat page's state and its polling, without React: the conversation list every 15 s, the open
// conversation every 4 s. Messages are asked for after the highest id the service has sent (a
// message this device just sent never moves that mark, so what others posted just before is still
// fetched) and merged by id, so overlapping polls cannot duplicate anything.
import { createStore } from 'zustand/vanilla';
import type { CollabApi, ConversationKind, ConversationRecord, Person } from './collab-api';
import type { ChatMessage, ChatOps, Conversation } from './conversations';
import { errorText } from './error-text';

export const LIST_INTERVAL_MS = 15_000;
export const MESSAGE_INTERVAL_MS = 4_000;

export interface ChatState {
  /** The records as the service listed them, kept for their key material. */
  readonly records: readonly ConversationRecord[];
  readonly conversations: readonly Conversation[];
  readonly selectedId: string | null;
  /** Per conversation, in id order. */
  readonly messages: Readonly<Record<string, readonly ChatMessage[]>>;
  readonly ownId: string;
  readonly error: string;
  /** Whether the list has arrived once. */
  readonly listed: boolean;
}

export type ChatApi = Pick<CollabApi, 'list' | 'messages' | 'read' | 'leave' | 'remove' | 'lookup'>;

export interface ChatSessionDeps {
  readonly api: ChatApi;
  readonly ops: Pick<
    ChatOps,
    | 'decryptConversation'
    | 'decryptMessages'
    | 'sendMessage'
    | 'createConversation'
    | 'renameConversation'
    | 'addConversationMember'
    | 'removeConversationMember'
    | 'rotateConversation'
  >;
  readonly ownUserId: () => Promise<string>;
  readonly now?: () => string;
}


/** `held` with `incoming` merged in by id: each id once, in id order; the held copy wins. */
export function mergeMessages(held: readonly ChatMessage[], incoming: readonly ChatMessage[]): readonly ChatMessage[] {
  const known = new Set(held.map((m) => m.id));
  const fresh: ChatMessage[] = [];
  for (const m of incoming) {
    if (known.has(m.id)) continue;
    known.add(m.id);
    fresh.push(m);
  }
  if (fresh.length === 0) return held;
  return [...held, ...fresh].sort((a, b) => a.id - b.id);
}

export function createChatSession(deps: ChatSessionDeps) {
  const { api, ops } = deps;
  const now = deps.now ?? (() => new Date().toISOString());
  const store = createStore<ChatState>(() => ({
    records: [],
    conversations: [],
    selectedId: null,
    messages: {},
    ownId: '',
    error: '',
    listed: false,
  }));
  const set = (partial: Partial<ChatState>) => store.setState(partial);
  const get = () => store.getState();

  /** The highest message id the service has sent per conversation. */
  const received = new Map<string, number>();
  let running = false;
  let listTimer: ReturnType<typeof setInterval> | undefined;
  let pollTimer: ReturnType<typeof setInterval> | undefined;
  /** Bumped when the poll restarts or the session stops: answers for an older round are dropped. */
  let round = 0;

  const recordOf = (id: string | null) => get().records.find((r) => r.id === id);

  function addMessages(conversationId: string, incoming: readonly ChatMessage[]): void {
    const held = get().messages[conversationId] ?? [];
    const merged = mergeMessages(held, incoming);
    if (merged !== held) set({ messages: { ...get().messages, [conversationId]: merged } });
  }

  async function pollMessages(conversationId: string): Promise<void> {
    const started = round;
    const after = received.get(conversationId) ?? 0;
    const batch = await api.messages(conversationId, after);
    if (started !== round || batch.length === 0) return;
    const record = recordOf(conversationId);
    if (!record) return;
    const opened = await ops.decryptMessages(record, batch);
    if (started !== round) return;
    const lastId = batch[batch.length - 1].id;
    received.set(conversationId, Math.max(received.get(conversationId) ?? 0, lastId));
    addMessages(conversationId, opened);
    api.read(conversationId, lastId).catch(() => undefined);
  }

  function restartPolling(): void {
    round++;
    clearInterval(pollTimer);
    pollTimer = undefined;
    const id = get().selectedId;
    if (!running || !id) return;
    const tick = () => void pollMessages(id).catch(() => undefined);
    tick();
    pollTimer = setInterval(tick, MESSAGE_INTERVAL_MS);
  }

  /** The list, with every conversation this user owns and the service flags renewed first. */
  async function loadList(): Promise<void> {
    let records = await api.list();
    const stale = records.filter((r) => r.needsRotation && r.role === 'owner');
    for (const r of stale) {
      try {
        await ops.rotateConversation(r);
      } catch {
        // Tried again at the next listing.
      }
    }
    if (stale.length > 0) records = await api.list();
    const conversations = await Promise.all(records.map((r) => ops.decryptConversation(r)));
    const open = get().selectedId;
    const versionBefore = recordOf(open)?.keyVersion;
    set({ records, conversations, listed: true });
    const versionNow = recordOf(open)?.keyVersion;
    if (open && versionBefore !== undefined && versionNow !== undefined && versionNow !== versionBefore) restartPolling();
  }

  async function start(): Promise<void> {
    if (running) return;
    running = true;
    try {
      set({ ownId: await deps.ownUserId() });
    } catch (e) {
      set({ error: errorText(e) });
    }
    try {
      await loadList();
      if (running && !get().selectedId && get().records.length > 0) select(get().records[0].id);
    } catch (e) {
      set({ error: errorText(e) });
    }
    if (!running) return;
    listTimer = setInterval(() => void loadList().catch(() => undefined), LIST_INTERVAL_MS);
  }

  function stop(): void {
    running = false;
    round++;
    clearInterval(listTimer);
    clearInterval(pollTimer);
    listTimer = pollTimer = undefined;
  }

  function select(id: string | null): void {
    if (get().selectedId === id) return;
    set({ selectedId: id });
    restartPolling();
  }

  /** Sends the trimmed text; false when it failed (the error is shown and the text goes back to the composer). */
  async function send(text: string): Promise<boolean> {
    const trimmed = text.trim();
    const record = recordOf(get().selectedId);
    if (trimmed === '' || !record) return true;
    try {
      const id = await ops.sendMessage(record, trimmed);
      set({ error: '' });
      addMessages(record.id, [{ id, senderId: get().ownId, text: trimmed, createdAt: now() }]);
      return true;
    } catch (e) {
      set({ error: errorText(e) });
      loadList().catch(() => undefined);
      return false;
    }
  }

  /** Runs a user action; its failure becomes the page's error line and is passed on. */
  async function act<T>(action: () => Promise<T>): Promise<T> {
    set({ error: '' });
    try {
      return await action();
    } catch (e) {
      set({ error: errorText(e) });
      throw e;
    }
  }

  async function createConversation(kind: ConversationKind, name: string, people: readonly Person[]): Promise<void> {
    const id = await ops.createConversation(kind, name, people);
    await loadList();
    select(id);
  }

  const record = (id: string) => {
    const r = recordOf(id);
    if (!r) throw new Error('Gespräch nicht gefunden.');
    return r;
  };

  async function rename(id: string, name: string): Promise<void> {
    await act(() => ops.renameConversation(record(id), name));
    await loadList().catch(() => undefined);
  }

  async function addMember(id: string, email: string): Promise<void> {
    await act(async () => ops.addConversationMember(record(id), await api.lookup(email)));
    await loadList().catch(() => undefined);
  }

  async function removeMember(id: string, userId: string): Promise<void> {
    await act(() => ops.removeConversationMember(record(id), userId));
    await loadList().catch(() => undefined);
  }

  /** Leaving or deleting closes the conversation here. */
  async function leaveOrDelete(id: string, how: 'leave' | 'remove'): Promise<void> {
    await act(() => (how === 'leave' ? api.leave(id) : api.remove(id)));
    select(null);
    await loadList().catch(() => undefined);
  }

  return { store, start, stop, select, send, loadList, createConversation, rename, addMember, removeMember, leaveOrDelete };
}

export type ChatSession = ReturnType<typeof createChatSession>;
