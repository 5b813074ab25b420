// The organisation: one shared key in numbered versions, wrapped for every member with a chat key.
// Inviting hands the newcomer every version the inviter holds; removing someone replaces the key, so
// what is written afterwards stays closed to them while older notes stay readable for the rest.
import type { CollabApi, OrganisationRecord, OrgRole, Person, VersionedKeyGrant } from './collab-api';
import type { Keyring } from './keyring';
import { newSharedKey, type SharedKey } from './keys';

export const ORG_KEY_MISSING = 'Organisationsschlüssel fehlt';

export const ROLE_LABELS: Readonly<Record<OrgRole, string>> = { owner: 'Besitzer', admin: 'Administrator', member: 'Mitglied' };

export type OrgAction = 'changeRole' | 'invite' | 'remove' | 'rename' | 'leave' | 'rotate';

const RIGHTS: Readonly<Record<OrgAction, readonly OrgRole[]>> = {
  changeRole: ['owner'],
  invite: ['owner', 'admin'],
  remove: ['owner', 'admin'],
  rename: ['owner', 'admin'],
  leave: ['admin', 'member'],
  rotate: ['owner', 'admin'],
};

/** What a role may do in the organisation; the interface offers only these, the service checks them again. */
export const may = (role: OrgRole, action: OrgAction) => RIGHTS[action].includes(role);

/** Whether `role` may remove `target`: never the owner, never oneself. */
export const mayRemove = (role: OrgRole, target: { id: string; role: string }, ownId: string) =>
  may(role, 'remove') && target.role !== 'owner' && target.id !== ownId;

export function createOrganisationOps(api: CollabApi, keyring: Keyring) {
  const orgKey = (org: Pick<OrganisationRecord, 'id' | 'keys' | 'keyVersion'>, version = org.keyVersion): Promise<SharedKey> =>
    keyring.spaceKey(`org:${org.id}`, org.keys, version, ORG_KEY_MISSING);

  async function createOrg(name: string): Promise<void> {
    const me = await keyring.loadChatIdentity();
    const fresh = await newSharedKey();
    await api.createOrg(name, await keyring.wrapKeyFor(fresh.raw, me.pub));
  }

  async function inviteMember(org: OrganisationRecord, person: Person, role: OrgRole): Promise<void> {
    const keys: VersionedKeyGrant[] = [];
    for (const entry of org.keys) {
      const { raw } = await orgKey(org, entry.version);
      keys.push({ version: entry.version, ...(await keyring.wrapKeyFor(raw, person.publicKey)) });
    }
    await api.invite(person.id, role, keys);
  }

  async function removeOrgMember(org: OrganisationRecord, userId: string): Promise<void> {
    const grants = await keyring.freshKeyFor(org.members.filter((m) => m.id !== userId));
    await api.removeOrgMember(userId, org.keyVersion + 1, grants);
  }

  async function rotateOrg(org: OrganisationRecord): Promise<void> {
    await api.rotateOrg(org.keyVersion + 1, await keyring.freshKeyFor(org.members));
  }

  /**
   * The organisation, with its key replaced first when the service asks for it and this user may.
   * Whether or not that worked (another admin may have replaced it first and been answered 409
   * here), the reload brings the version that now holds.
   */
  async function loadOrg(): Promise<OrganisationRecord | null> {
    const org = await api.getOrg();
    if (!org || !org.needsRotation || !may(org.role, 'rotate')) return org;
    try {
      await rotateOrg(org);
    } catch {
      // A failed replacement leaves the organisation usable; the next opening tries again.
    }
    return api.getOrg();
  }

  return { orgKey, createOrg, inviteMember, removeOrgMember, rotateOrg, loadOrg };
}

export type OrganisationOps = ReturnType<typeof createOrganisationOps>;
