// The service's collaboration endpoints: chat, organisation, shared notes and mandates. Every call runs with
// the stored session token; answers are read into plain records, and what the service leaves out
// becomes an empty value instead of a hole the views would trip over.
import { BAD_ANSWER, ApiError, lookupPath, type Json, type SessionRequest } from '../cloud/api';
import type { WrappedKey } from './keys';

export type ConversationKind = 'team' | 'direct';
export type OrgRole = 'owner' | 'admin' | 'member';

/** A member of a conversation or of the organisation. */
export interface Member {
  readonly id: string;
  readonly email: string;
  readonly displayName: string;
  readonly role: string;
  /** The chat public key; empty while that person has not set up the chat. */
  readonly publicKey: string;
}

/** A person found by e-mail. */
export type Person = Omit<Member, 'role'>;

/** A shared key version wrapped for the requesting user by the member whose public key it carries. */
export interface KeyEntry extends WrappedKey {
  readonly version: number;
  readonly wrappedByPublicKey: string;
}

export interface KeyGrant extends WrappedKey {
  readonly userId: string;
}
export interface VersionedKeyGrant extends WrappedKey {
  readonly version: number;
}

export interface ConversationRecord {
  readonly id: string;
  readonly kind: ConversationKind;
  readonly nameCt: string;
  readonly nameIv: string;
  readonly keyVersion: number;
  readonly needsRotation: boolean;
  readonly role: 'owner' | 'member';
  readonly unread: number;
  readonly lastMessageAt: string;
  readonly createdAt: string;
  readonly members: readonly Member[];
  readonly keys: readonly KeyEntry[];
}

export interface MessageRecord {
  readonly id: number;
  readonly senderId: string;
  readonly keyVersion: number;
  readonly ciphertext: string;
  readonly iv: string;
  readonly createdAt: string;
}

export interface OrganisationRecord {
  readonly id: string;
  readonly name: string;
  readonly role: OrgRole;
  readonly keyVersion: number;
  readonly needsRotation: boolean;
  readonly keys: readonly KeyEntry[];
  readonly members: readonly Member[];
}

export interface NoteRecord {
  readonly id: string;
  readonly keyVersion: number;
  readonly ct: string;
  readonly iv: string;
  readonly authorId: string;
  readonly createdAt: string;
  readonly updatedAt: string;
}

export type MandateRole = 'viewer' | 'editor' | 'manager';

export interface MandateAccess {
  readonly userId: string;
  readonly role: MandateRole;
}

export interface MandateRecord {
  readonly id: string;
  readonly nameCt: string;
  readonly nameIv: string;
  readonly dataCt: string;
  readonly dataIv: string;
  readonly version: number;
  readonly keyVersion: number;
  readonly needsRotation: boolean;
  readonly role: MandateRole;
  readonly updatedAt: string;
  readonly access: readonly MandateAccess[];
  /** Only the current key version's entry addressed to this user. */
  readonly keys: readonly KeyEntry[];
}

/** A mandate's sealed name and content. */
export interface SealedMandate {
  readonly nameCt: string;
  readonly nameIv: string;
  readonly dataCt: string;
  readonly dataIv: string;
}

/** Messages asked for per request; a long history arrives in steps of this size. */
export const MESSAGE_PAGE = 200;

const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const str = (v: unknown): string => (typeof v === 'string' ? v : '');
const int = (v: unknown): number => (typeof v === 'number' && Number.isInteger(v) && v >= 0 ? v : 0);
const list = (v: unknown): readonly Json[] => (Array.isArray(v) ? v.filter(isObject) : []);

export const person = (b: Json): Person => ({ id: str(b.id), email: str(b.email), displayName: str(b.displayName), publicKey: str(b.publicKey) });
const member = (b: Json): Member => ({ ...person(b), role: str(b.role) });
const keyEntry = (b: Json): KeyEntry => ({
  version: int(b.version),
  wrappedKey: str(b.wrappedKey),
  wrapIv: str(b.wrapIv),
  wrappedByPublicKey: str(b.wrappedByPublicKey),
});

export function conversationRecord(b: Json): ConversationRecord {
  return {
    id: str(b.id),
    kind: b.kind === 'direct' ? 'direct' : 'team',
    nameCt: str(b.nameCt),
    nameIv: str(b.nameIv),
    keyVersion: int(b.keyVersion),
    needsRotation: b.needsRotation === true,
    role: b.role === 'owner' ? 'owner' : 'member',
    unread: int(b.unread),
    lastMessageAt: str(b.lastMessageAt),
    createdAt: str(b.createdAt),
    members: list(b.members).map(member),
    keys: list(b.keys).map(keyEntry),
  };
}

/** A message without a usable id cannot be ordered or asked after; it is left out. */
function messageRecord(b: Json): MessageRecord | null {
  const id = int(b.id);
  if (id < 1) return null;
  return { id, senderId: str(b.senderId), keyVersion: int(b.keyVersion), ciphertext: str(b.ciphertext), iv: str(b.iv), createdAt: str(b.createdAt) };
}

const ORG_ROLES: readonly string[] = ['owner', 'admin', 'member'];
export function organisationRecord(b: Json): OrganisationRecord {
  return {
    id: str(b.id),
    name: str(b.name),
    role: (ORG_ROLES.includes(str(b.role)) ? b.role : 'member') as OrgRole,
    keyVersion: int(b.keyVersion),
    needsRotation: b.needsRotation === true,
    keys: list(b.keys).map(keyEntry),
    members: list(b.members).map(member),
  };
}

const noteRecord = (b: Json): NoteRecord => ({
  id: str(b.id),
  keyVersion: int(b.keyVersion),
  ct: str(b.ct),
  iv: str(b.iv),
  authorId: str(b.authorId),
  createdAt: str(b.createdAt),
  updatedAt: str(b.updatedAt),
});

const MANDATE_ROLES: readonly string[] = ['viewer', 'editor', 'manager'];
const mandateRole = (v: unknown): MandateRole => (MANDATE_ROLES.includes(str(v)) ? v : 'viewer') as MandateRole;

export function mandateRecord(b: Json): MandateRecord {
  return {
    id: str(b.id),
    nameCt: str(b.nameCt),
    nameIv: str(b.nameIv),
    dataCt: str(b.dataCt),
    dataIv: str(b.dataIv),
    version: int(b.version),
    keyVersion: int(b.keyVersion),
    needsRotation: b.needsRotation === true,
    role: mandateRole(b.role),
    updatedAt: str(b.updatedAt),
    access: list(b.access).map((a) => ({ userId: str(a.userId), role: mandateRole(a.role) })),
    keys: list(b.keys).map(keyEntry),
  };
}

/** A record id in a path, encoded so that no id can reach another endpoint. */
const seg = (id: string) => encodeURIComponent(id);

/** A call whose answer carries nothing the client needs. */
const done = async (call: Promise<unknown>): Promise<void> => {
  await call;
};

export function createCollabApi(request: SessionRequest) {
  const data = async (path: string) => list((await request('GET', path)).data);
  const newId = async (path: string, body: object): Promise<string> => {
    const answer = await request('POST', path, body);
    const id = answer.id;
    if (typeof id !== 'string' && typeof id !== 'number') throw new ApiError(BAD_ANSWER, 200);
    return String(id);
  };
  const conv = (id: string) => `/chat/conversations/${seg(id)}`;

  return {
    async profile(): Promise<Person> {
      const p = person(await request('GET', '/chat/profile'));
      if (p.id === '') throw new ApiError(BAD_ANSWER, 200);
      return p;
    },
    setName: (displayName: string) => done(request('PUT', '/chat/profile', { displayName })),
    async lookup(email: string): Promise<Person> {
      const p = person(await request('GET', lookupPath(email)));
      if (p.id === '') throw new ApiError(BAD_ANSWER, 200);
      return p;
    },
    verifyPassword: (authKey: string) => done(request('POST', '/chat/verify-password', { authKey })),
    list: async () => (await data('/chat/conversations')).map(conversationRecord),
    summary: async () => int((await request('GET', '/chat/summary')).unread),
    async messages(id: string, after: number): Promise<MessageRecord[]> {
      const rows = await data(`${conv(id)}/messages?after=${after}&limit=${MESSAGE_PAGE}`);
      return rows.map(messageRecord).filter((m): m is MessageRecord => m !== null);
    },
    read: (id: string, lastId: number) => done(request('POST', `${conv(id)}/read`, { lastId })),
    leave: (id: string) => done(request('POST', `${conv(id)}/leave`)),
    remove: (id: string) => done(request('DELETE', conv(id))),
    async sendMessage(id: string, body: { keyVersion: number; ciphertext: string; iv: string }): Promise<number> {
      const answer = await request('POST', `${conv(id)}/messages`, body);
      const newMessage = int(answer.id);
      if (newMessage < 1) throw new ApiError(BAD_ANSWER, 200);
      return newMessage;
    },
    createConversation: (body: { kind: ConversationKind; nameCt: string; nameIv: string; keys: readonly KeyGrant[] }) =>
      newId('/chat/conversations', body),
    renameConversation: (id: string, nameCt: string, nameIv: string) => done(request('PUT', `${conv(id)}/name`, { nameCt, nameIv })),
    addMember: (id: string, userId: string, keys: readonly VersionedKeyGrant[]) =>
      done(request('POST', `${conv(id)}/members`, { userId, keys })),
    removeMember: (id: string, userId: string, version: number, keys: readonly KeyGrant[]) =>
      done(request('POST', `${conv(id)}/remove`, { userId, version, keys })),
    rotate: (id: string, version: number, keys: readonly KeyGrant[]) => done(request('POST', `${conv(id)}/rotate`, { version, keys })),

    async getOrg(): Promise<OrganisationRecord | null> {
      const org = (await request('GET', '/org')).org;
      return isObject(org) ? organisationRecord(org) : null;
    },
    createOrg: (name: string, key: WrappedKey) => done(request('POST', '/org', { name, key })),
    renameOrg: (name: string) => done(request('PUT', '/org/name', { name })),
    setMemberRole: (userId: string, role: OrgRole) => done(request('POST', `/org/members/${seg(userId)}/role`, { role })),
    leaveOrg: () => done(request('POST', '/org/leave')),
    invite: (userId: string, role: OrgRole, keys: readonly VersionedKeyGrant[]) => done(request('POST', '/org/members', { userId, role, keys })),
    removeOrgMember: (userId: string, version: number, keys: readonly KeyGrant[]) =>
      done(request('POST', `/org/members/${seg(userId)}/remove`, { version, keys })),
    rotateOrg: (version: number, keys: readonly KeyGrant[]) => done(request('POST', '/org/rotate', { version, keys })),

    listNotes: async () => (await data('/notes')).map(noteRecord),
    createNote: (body: { keyVersion: number; ct: string; iv: string }) => done(request('POST', '/notes', body)),
    updateNote: (id: string, body: { keyVersion: number; ct: string; iv: string }) => done(request('PUT', `/notes/${seg(id)}`, body)),
    deleteNote: (id: string) => done(request('DELETE', `/notes/${seg(id)}`)),

    listMandates: async () => (await data('/mandates')).map(mandateRecord),
    createMandate: (body: SealedMandate & { keys: readonly KeyGrant[]; access: readonly MandateAccess[] }) => newId('/mandates', body),
    updateMandate: (id: string, body: SealedMandate & { baseVersion: number; keyVersion: number }) =>
      done(request('PUT', `/mandates/${seg(id)}`, body)),
    grantMandate: (id: string, body: { userId: string; role: MandateRole } & Partial<WrappedKey>) =>
      done(request('POST', `/mandates/${seg(id)}/access`, body)),
    rekeyMandate: (id: string, body: SealedMandate & { revoke?: string; baseVersion: number; keyVersion: number; keys: readonly KeyGrant[] }) =>
      done(request('POST', `/mandates/${seg(id)}/rekey`, body)),
    deleteMandate: (id: string) => done(request('DELETE', `/mandates/${seg(id)}`)),
  };
}

export type CollabApi = ReturnType<typeof createCollabApi>;
