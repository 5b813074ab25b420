// Conversations end to end: names and messages sealed under the conversation's key versions, and the
// operations that create a conversation, bring a person in with every version the adder holds, and
// replace the key when someone leaves so that they cannot read what follows.
import type { CollabApi, ConversationKind, ConversationRecord, KeyGrant, MessageRecord, Person, VersionedKeyGrant } from './collab-api';
import type { Keyring } from './keyring';
import { KEY_MISSING, messageLabel, NAME_LABEL, newSharedKey, openText, sealText, type SharedKey } from './keys';

export const UNREADABLE = 'Nachricht kann nicht entschlüsselt werden.';
export const DEFAULT_NAMES: Readonly<Record<ConversationKind, string>> = { direct: 'Direktnachricht', team: 'Team' };

/** A conversation as the list shows it: the record without key material, with its name opened. */
export type Conversation = Omit<ConversationRecord, 'nameCt' | 'nameIv' | 'keys'> & { readonly name: string };

export interface ChatMessage {
  readonly id: number;
  readonly senderId: string;
  readonly text: string;
  readonly createdAt: string;
  /** Set when the message could not be opened; `text` then holds the placeholder. */
  readonly unreadable?: true;
}

/** The plain text of a message before sealing: a JSON object with the one field `text`. */
const messagePlain = (text: string) => JSON.stringify({ text });

function messageText(plain: string): string {
  const value = JSON.parse(plain) as { text?: unknown };
  if (typeof value !== 'object' || value === null || typeof value.text !== 'string') throw new Error(UNREADABLE);
  return value.text;
}

export function createChatOps(api: CollabApi, keyring: Keyring) {
  const conversationKey = (record: Pick<ConversationRecord, 'id' | 'keys'>, version: number): Promise<SharedKey> =>
    keyring.spaceKey(`chat:${record.id}`, record.keys, version, KEY_MISSING);

  async function decryptConversation(record: ConversationRecord): Promise<Conversation> {
    const { nameCt, nameIv, keys, ...rest } = record;
    let name = DEFAULT_NAMES[record.kind];
    try {
      name = await openText((await conversationKey(record, 1)).key, nameCt, nameIv, NAME_LABEL);
    } catch {
      // A name that cannot be opened falls back to the kind's name.
    }
    return { ...rest, name };
  }

  /** Each message opened under its own key version; one that cannot be opened never fails the batch. */
  function decryptMessages(record: Pick<ConversationRecord, 'id' | 'keys'>, messages: readonly MessageRecord[]): Promise<ChatMessage[]> {
    return Promise.all(
      messages.map(async (m): Promise<ChatMessage> => {
        const base = { id: m.id, senderId: m.senderId, createdAt: m.createdAt };
        try {
          const { key } = await conversationKey(record, m.keyVersion);
          return { ...base, text: messageText(await openText(key, m.ciphertext, m.iv, messageLabel(record.id, m.keyVersion))) };
        } catch {
          return { ...base, text: UNREADABLE, unreadable: true };
        }
      }),
    );
  }

  async function sendMessage(record: Pick<ConversationRecord, 'id' | 'keys' | 'keyVersion'>, text: string): Promise<number> {
    const version = record.keyVersion;
    const sealed = await sealText((await conversationKey(record, version)).key, messagePlain(text), messageLabel(record.id, version));
    return api.sendMessage(record.id, { keyVersion: version, ciphertext: sealed.ct, iv: sealed.iv });
  }

  /** The caller first, then every chosen person but the caller; each gets version 1 wrapped. */
  async function createConversation(kind: ConversationKind, name: string, people: readonly Person[]): Promise<string> {
    const me = await keyring.loadChatIdentity();
    const fresh = await newSharedKey();
    const sealed = await sealText(fresh.key, name, NAME_LABEL);
    const recipients = [{ id: me.id, publicKey: me.pub }, ...people.filter((p) => p.id !== me.id)];
    const keys: KeyGrant[] = [];
    for (const r of recipients) keys.push({ userId: r.id, ...(await keyring.wrapKeyFor(fresh.raw, r.publicKey)) });
    return api.createConversation({ kind, nameCt: sealed.ct, nameIv: sealed.iv, keys });
  }

  async function renameConversation(record: ConversationRecord, name: string): Promise<void> {
    const sealed = await sealText((await conversationKey(record, 1)).key, name, NAME_LABEL);
    await api.renameConversation(record.id, sealed.ct, sealed.iv);
  }

  /** Every version the adder holds goes to the new member, who can then read the whole history. */
  async function addConversationMember(record: ConversationRecord, person: Person): Promise<void> {
    const keys: VersionedKeyGrant[] = [];
    for (const entry of record.keys) {
      const { raw } = await conversationKey(record, entry.version);
      keys.push({ version: entry.version, ...(await keyring.wrapKeyFor(raw, person.publicKey)) });
    }
    await api.addMember(record.id, person.id, keys);
  }

  /** The next version goes to everybody but the removed person; older versions stay readable for the rest. */
  async function removeConversationMember(record: ConversationRecord, userId: string): Promise<void> {
    const grants = await keyring.freshKeyFor(record.members.filter((m) => m.id !== userId));
    await api.removeMember(record.id, userId, record.keyVersion + 1, grants);
  }

  async function rotateConversation(record: ConversationRecord): Promise<void> {
    await api.rotate(record.id, record.keyVersion + 1, await keyring.freshKeyFor(record.members));
  }

  return {
    conversationKey,
    decryptConversation,
    decryptMessages,
    sendMessage,
    createConversation,
    renameConversation,
    addConversationMember,
    removeConversationMember,
    rotateConversation,
  };
}

export type ChatOps = ReturnType<typeof createChatOps>;
