// An in-memory stand-in for the service's collaboration endpoints, for the unit tests: it keeps
// conversations and the organisation with their members, the key entries addressed to each member,
// messages and notes, and answers as the service does for the user each client is bound to.
import { ApiError } from '../cloud/api';
import type { CollabApi, ConversationRecord, KeyEntry, MandateAccess, MandateRecord, Member, MessageRecord, NoteRecord, OrgRole, Person } from './collab-api';
import { toBase64 } from '../cloud/codec';
import type { SecretStore } from '../core/bridge';
import { CHAT_KEY } from '../cloud/chat-keys';
import { createKeyring } from './keyring';

interface User extends Person {}
interface Held {
  id: string;
  kind: 'team' | 'direct';
  nameCt: string;
  nameIv: string;
  keyVersion: number;
  needsRotation: boolean;
  members: { id: string; role: 'owner' | 'member' }[];
  keys: (KeyEntry & { userId: string })[];
  messages: MessageRecord[];
}

export async function newUser(id: string): Promise<{ user: User; secrets: SecretStore; stored: Map<string, string> }> {
  const pair = (await crypto.subtle.generateKey({ name: 'ECDH', namedCurve: 'P-256' }, true, ['deriveBits'])) as CryptoKeyPair;
  const priv = toBase64(new Uint8Array(await crypto.subtle.exportKey('pkcs8', pair.privateKey)));
  const pub = toBase64(new Uint8Array(await crypto.subtle.exportKey('spki', pair.publicKey)));
  const stored = new Map([[CHAT_KEY, JSON.stringify({ priv, pub })]]);
  const secrets: SecretStore = {
    get: async (n) => stored.get(n) ?? null,
    set: async (n, v) => void stored.set(n, v),
    remove: async (n) => void stored.delete(n),
  };
  return { user: { id, email: `${id}@example.ch`, displayName: id.toUpperCase(), publicKey: pub }, secrets, stored };
}

interface HeldOrg {
  id: string;
  name: string;
  keyVersion: number;
  needsRotation: boolean;
  members: { id: string; role: OrgRole }[];
  keys: (KeyEntry & { userId: string })[];
  notes: NoteRecord[];
}

interface HeldMandate extends Omit<MandateRecord, 'role' | 'keys' | 'access' | 'needsRotation'> {
  needsRotation: boolean;
  access: MandateAccess[];
  keys: (KeyEntry & { userId: string })[];
}

export function fakeChatService() {
  const users = new Map<string, User>();
  const mandates: HeldMandate[] = [];
  let nextMandate = 1;
  const conversations: Held[] = [];
  let org: HeldOrg | null = null;
  let nextNote = 1;
  const orgRole = (userId: string) => org?.members.find((m) => m.id === userId)?.role;
  const refuse = (status: number, text: string): never => {
    throw new ApiError(text, status);
  };
  /** The organisation for a member, refusing anyone else and, where given, any role not listed. */
  const orgFor = (userId: string, roles?: readonly OrgRole[]): HeldOrg => {
    const role = orgRole(userId);
    if (!org || !role) return refuse(404, 'Keine Organisation');
    if (roles && !roles.includes(role)) return refuse(403, 'Keine Berechtigung');
    return org;
  };
  let nextMessage = 1;
  let nextConversation = 1;
  const find = (id: string) => {
    const c = conversations.find((x) => x.id === id);
    if (!c) throw new Error('Gespräch nicht gefunden');
    return c;
  };
  const pubOf = (id: string) => users.get(id)?.publicKey ?? '';

  function recordFor(c: Held, userId: string): ConversationRecord {
    const members: Member[] = c.members.map((m) => ({ ...users.get(m.id)!, role: m.role }));
    return {
      id: c.id,
      kind: c.kind,
      nameCt: c.nameCt,
      nameIv: c.nameIv,
      keyVersion: c.keyVersion,
      needsRotation: c.needsRotation,
      role: c.members.find((m) => m.id === userId)?.role ?? 'member',
      unread: 0,
      lastMessageAt: c.messages.at(-1)?.createdAt ?? '',
      createdAt: '2026-03-01T08:00:00.000Z',
      members,
      keys: c.keys.filter((k) => k.userId === userId).map(({ userId: _, ...k }) => k),
    };
  }

  function apiFor(userId: string): CollabApi {
    const me = () => users.get(userId)!;
    const member = (c: Held) => {
      if (!c.members.some((m) => m.id === userId)) throw new Error('Kein Zugriff');
    };
    const fail = () => {
      throw new Error('nicht nachgebildet');
    };
    const mandate = (id: string, roles: readonly string[]) => {
      const m = mandates.find((x) => x.id === id);
      const role = m?.access.find((a) => a.userId === userId)?.role;
      if (!m || !role) return refuse(404, 'Mandat nicht gefunden');
      if (!roles.includes(role)) return refuse(403, 'Keine Berechtigung');
      return m;
    };
    const stale = (m: HeldMandate, baseVersion: number) => {
      if (baseVersion !== m.version) refuse(409, 'Das Mandat wurde inzwischen von einer anderen Person geändert. Bitte laden Sie neu.');
    };
    return {
      listMandates: async () =>
        mandates
          .filter((m) => m.access.some((a) => a.userId === userId))
          .map((m) => ({
            ...m,
            role: m.access.find((a) => a.userId === userId)!.role,
            access: [...m.access],
            keys: m.keys.filter((k) => k.userId === userId && k.version === m.keyVersion).map(({ userId: _, ...k }) => k),
          })),
      createMandate: async (body) => {
        const id = `m${nextMandate++}`;
        const access = body.access.map((a) => (a.userId === userId ? { ...a, role: 'manager' as const } : a));
        mandates.push({
          id, nameCt: body.nameCt, nameIv: body.nameIv, dataCt: body.dataCt, dataIv: body.dataIv, version: 1, keyVersion: 1,
          needsRotation: false, updatedAt: '2026-03-01T08:00:00.000Z', access,
          keys: body.keys.map((k) => ({ ...k, version: 1, wrappedByPublicKey: pubOf(userId) })),
        });
        return id;
      },
      updateMandate: async (id, body) => {
        const m = mandate(id, ['editor', 'manager']);
        stale(m, body.baseVersion);
        if (body.keyVersion !== m.keyVersion) refuse(409, 'Schlüsselversion veraltet');
        Object.assign(m, { nameCt: body.nameCt, nameIv: body.nameIv, dataCt: body.dataCt, dataIv: body.dataIv, version: m.version + 1 });
      },
      grantMandate: async (id, body) => {
        const m = mandate(id, ['manager']);
        if (m.access.some((a) => a.userId === body.userId)) m.access = m.access.map((a) => (a.userId === body.userId ? { ...a, role: body.role } : a));
        else {
          m.access.push({ userId: body.userId, role: body.role });
          m.keys.push({ userId: body.userId, version: m.keyVersion, wrappedKey: body.wrappedKey ?? '', wrapIv: body.wrapIv ?? '', wrappedByPublicKey: pubOf(userId) });
        }
      },
      rekeyMandate: async (id, body) => {
        const m = mandate(id, ['manager']);
        stale(m, body.baseVersion);
        if (body.keyVersion !== m.keyVersion + 1) refuse(409, 'Schlüsselversion veraltet');
        m.access = m.access.filter((a) => a.userId !== body.revoke);
        m.keys.push(...body.keys.map((k) => ({ ...k, version: body.keyVersion, wrappedByPublicKey: pubOf(userId) })));
        Object.assign(m, { nameCt: body.nameCt, nameIv: body.nameIv, dataCt: body.dataCt, dataIv: body.dataIv, version: m.version + 1, keyVersion: body.keyVersion, needsRotation: false });
      },
      deleteMandate: async (id) => void mandates.splice(mandates.indexOf(mandate(id, ['manager'])), 1),
      profile: async () => me(),
      setName: fail,
      lookup: async (email) => [...users.values()].find((u) => u.email === email) ?? fail(),
      verifyPassword: async () => {},
      list: async () => conversations.filter((c) => c.members.some((m) => m.id === userId)).map((c) => recordFor(c, userId)),
      summary: async () => 0,
      messages: async (id, after) => {
        const c = find(id);
        member(c);
        return c.messages.filter((m) => m.id > after).slice(0, 200);
      },
      read: async () => {},
      leave: async (id) => {
        const c = find(id);
        c.members = c.members.filter((m) => m.id !== userId);
        c.needsRotation = true;
      },
      remove: async (id) => void conversations.splice(conversations.indexOf(find(id)), 1),
      sendMessage: async (id, body) => {
        const c = find(id);
        member(c);
        const m: MessageRecord = { id: nextMessage++, senderId: userId, createdAt: `2026-03-02T09:${String(nextMessage % 60).padStart(2, '0')}:00.000Z`, ...body };
        c.messages.push(m);
        return m.id;
      },
      createConversation: async (body) => {
        const id = `c${nextConversation++}`;
        conversations.push({
          id,
          kind: body.kind,
          nameCt: body.nameCt,
          nameIv: body.nameIv,
          keyVersion: 1,
          needsRotation: false,
          members: body.keys.map((k) => ({ id: k.userId, role: k.userId === userId ? 'owner' : 'member' })),
          keys: body.keys.map((k) => ({ ...k, version: 1, wrappedByPublicKey: pubOf(userId) })),
          messages: [],
        });
        return id;
      },
      renameConversation: async (id, nameCt, nameIv) => void Object.assign(find(id), { nameCt, nameIv }),
      addMember: async (id, newMember, keys) => {
        const c = find(id);
        c.members.push({ id: newMember, role: 'member' });
        for (const k of keys) c.keys.push({ ...k, userId: newMember, wrappedByPublicKey: pubOf(userId) });
      },
      removeMember: async (id, gone, version, keys) => {
        const c = find(id);
        if (version !== c.keyVersion + 1) throw new Error('Schlüsselversion veraltet');
        c.members = c.members.filter((m) => m.id !== gone);
        c.keyVersion = version;
        for (const k of keys) c.keys.push({ ...k, version, wrappedByPublicKey: pubOf(userId) });
      },
      rotate: async (id, version, keys) => {
        const c = find(id);
        if (version !== c.keyVersion + 1) throw new Error('Schlüsselversion veraltet');
        c.keyVersion = version;
        c.needsRotation = false;
        for (const k of keys) c.keys.push({ ...k, version, wrappedByPublicKey: pubOf(userId) });
      },
      getOrg: async () => {
        const role = orgRole(userId);
        if (!org || !role) return null;
        return {
          id: org.id,
          name: org.name,
          role,
          keyVersion: org.keyVersion,
          needsRotation: org.needsRotation,
          keys: org.keys.filter((k) => k.userId === userId).map(({ userId: _, ...k }) => k),
          members: org.members.map((m) => ({ ...users.get(m.id)!, role: m.role })),
        };
      },
      createOrg: async (name, key) => {
        if (orgRole(userId)) refuse(409, 'Schon in einer Organisation');
        org = { id: 'o1', name, keyVersion: 1, needsRotation: false, members: [{ id: userId, role: 'owner' }], keys: [{ ...key, userId, version: 1, wrappedByPublicKey: pubOf(userId) }], notes: [] };
      },
      renameOrg: async (name) => void (orgFor(userId, ['owner', 'admin']).name = name),
      setMemberRole: async (target, role) => {
        const o = orgFor(userId, ['owner']);
        o.members = o.members.map((m) => (m.id === target && m.role !== 'owner' ? { ...m, role } : m));
      },
      leaveOrg: async () => {
        const o = orgFor(userId, ['admin', 'member']);
        o.members = o.members.filter((m) => m.id !== userId);
        o.needsRotation = true;
      },
      invite: async (target, role, keys) => {
        const o = orgFor(userId, ['owner', 'admin']);
        o.members.push({ id: target, role });
        for (const k of keys) o.keys.push({ ...k, userId: target, wrappedByPublicKey: pubOf(userId) });
      },
      removeOrgMember: async (target, version, keys) => {
        const o = orgFor(userId, ['owner', 'admin']);
        if (version !== o.keyVersion + 1) refuse(409, 'Schlüsselversion veraltet');
        o.members = o.members.filter((m) => m.id !== target);
        o.keyVersion = version;
        for (const k of keys) o.keys.push({ ...k, version, wrappedByPublicKey: pubOf(userId) });
      },
      rotateOrg: async (version, keys) => {
        const o = orgFor(userId, ['owner', 'admin']);
        if (version !== o.keyVersion + 1) refuse(409, 'Schlüsselversion veraltet');
        o.keyVersion = version;
        o.needsRotation = false;
        for (const k of keys) o.keys.push({ ...k, version, wrappedByPublicKey: pubOf(userId) });
      },
      listNotes: async () => [...orgFor(userId).notes],
      createNote: async (body) => {
        const at = `2026-03-0${nextNote}T10:00:00.000Z`;
        orgFor(userId).notes.push({ id: `n${nextNote++}`, authorId: userId, createdAt: at, updatedAt: at, ...body });
      },
      updateNote: async (id, body) => {
        const o = orgFor(userId);
        o.notes = o.notes.map((n) => (n.id === id ? { ...n, ...body } : n));
      },
      deleteNote: async (id) => {
        const o = orgFor(userId);
        o.notes = o.notes.filter((n) => n.id !== id);
      },
    };
  }

  return { users, conversations, mandates, org: () => org, apiFor, addUser: (u: User) => users.set(u.id, u) };
}

/** A user of the fake service with their own device: secrets, service client and keyring. */
export async function clientOf(service: ReturnType<typeof fakeChatService>, id: string) {
  const made = await newUser(id);
  service.addUser(made.user);
  const api = service.apiFor(id);
  const keyring = createKeyring({ secrets: made.secrets, request: async () => ({}), api, accountEmail: () => made.user.email });
  return { ...made, api, keyring };
}
