import { describe, expect, it } from 'vitest';
import type { OrgRole } from './collab-api';
import { clientOf, fakeChatService } from './fake-collab-service';
import { createKeyring } from './keyring';
import { createNotesOps, filterNotes, mayEditNote, noteFromForm, parseTarget, type ResearchNote } from './notes';
import { createOrganisationOps, may, mayRemove, type OrgAction } from './organisation';

async function firm(...ids: string[]) {
  const service = fakeChatService();
  const people = [];
  for (const id of ids) {
    const client = await clientOf(service, id);
    const org = createOrganisationOps(client.api, client.keyring);
    people.push({ ...client, org, notes: createNotesOps(client.api, org) });
  }
  return { service, people };
}

const note = (title: string) => noteFromForm({ symbol: 'NESN.SW', title, stance: 'Kaufen', target: '', horizon: '', thesis: `These zu ${title}` });

describe('rights in the organisation', () => {
  it('follow the table of roles', () => {
    const table: Record<OrgAction, Record<OrgRole, boolean>> = {
      changeRole: { owner: true, admin: false, member: false },
      invite: { owner: true, admin: true, member: false },
      remove: { owner: true, admin: true, member: false },
      rename: { owner: true, admin: true, member: false },
      leave: { owner: false, admin: true, member: true },
      rotate: { owner: true, admin: true, member: false },
    };
    for (const [action, roles] of Object.entries(table)) {
      for (const [role, allowed] of Object.entries(roles)) expect([action, role, may(role as OrgRole, action as OrgAction)]).toEqual([action, role, allowed]);
    }
  });

  it.each([
    ['admin', { id: 'x', role: 'admin' }, true],
    ['admin', { id: 'o', role: 'owner' }, false],
    ['owner', { id: 'me', role: 'admin' }, false],
    ['member', { id: 'x', role: 'member' }, false],
  ] as const)('a %s removing %j: %s', (role, target, allowed) => {
    expect(mayRemove(role, target, 'me')).toBe(allowed);
  });

  it('lets the author, the owner and the administrators edit a note, nobody else', () => {
    expect([mayEditNote({ authorId: 'me' }, 'me', 'member'), mayEditNote({ authorId: 'x' }, 'me', 'admin'), mayEditNote({ authorId: 'x' }, 'me', 'owner')]).toEqual([true, true, true]);
    expect(mayEditNote({ authorId: 'x' }, 'me', 'member')).toBe(false);
  });
});

describe('organisation keys and notes', () => {
  it('an invited member reads notes from before the invitation; a removed one gets no new key and cannot read what follows', async () => {
    const { service, people: [owner, bea, cem] } = await firm('owner', 'bea', 'cem');
    await owner.org.createOrg('Muster Vermögensverwaltung AG');
    await owner.org.inviteMember((await owner.api.getOrg())!, cem.user, 'member');
    await owner.notes.saveNote((await owner.api.getOrg())!, note('vor Bea'));
    await owner.org.inviteMember((await owner.api.getOrg())!, bea.user, 'admin');
    expect((await bea.notes.listNotes((await bea.api.getOrg())!)).map((n) => n.title)).toEqual(['vor Bea']);

    await bea.org.removeOrgMember((await bea.api.getOrg())!, 'cem');
    const after = (await owner.api.getOrg())!;
    expect(after.keyVersion).toBe(2);
    await owner.notes.saveNote(after, note('nach Cem'));
    expect(service.org()!.keys.filter((k) => k.userId === 'cem').map((k) => k.version)).toEqual([1]);
    // Cem's own entries and every note, as if the service still answered: the new note stays closed.
    const cemView = { ...after, keys: service.org()!.keys.filter((k) => k.userId === 'cem') };
    const cemNotes = createNotesOps({ ...cem.api, listNotes: async () => service.org()!.notes }, cem.org);
    expect((await cemNotes.listNotes(cemView)).map((n) => n.title)).toEqual(['vor Bea']);
    expect((await bea.notes.listNotes((await bea.api.getOrg())!)).map((n) => n.title).sort()).toEqual(['nach Cem', 'vor Bea']);
  });

  it('replaces a flagged key once, by the first owner or administrator who opens it; a plain member leaves it', async () => {
    const { service, people: [owner, bea, cem] } = await firm('owner', 'bea', 'cem');
    await owner.org.createOrg('Firma');
    await owner.org.inviteMember((await owner.api.getOrg())!, bea.user, 'admin');
    await owner.org.inviteMember((await owner.api.getOrg())!, cem.user, 'member');
    service.org()!.needsRotation = true;
    expect((await cem.org.loadOrg())!.keyVersion).toBe(1);
    const atBea = (await bea.org.loadOrg())!;
    expect([atBea.keyVersion, atBea.needsRotation]).toEqual([2, false]);
    expect((await owner.org.loadOrg())!.keyVersion).toBe(2);
    expect(service.org()!.keys.filter((k) => k.version === 2).map((k) => k.userId)).toEqual(['owner', 'bea', 'cem']);
  });

  it('continues with the new version when someone else replaced the key first (409)', async () => {
    const { service, people: [owner, bea] } = await firm('owner', 'bea');
    await owner.org.createOrg('Firma');
    await owner.org.inviteMember((await owner.api.getOrg())!, bea.user, 'admin');
    service.org()!.needsRotation = true;
    const stale = (await owner.api.getOrg())!;
    await bea.org.rotateOrg(stale);
    service.org()!.needsRotation = true; // the owner's first answer still carried the flag
    const ownerApi = { ...owner.api, getOrg: (() => {
      let first = true;
      return async () => (first ? ((first = false), stale) : owner.api.getOrg());
    })() };
    const ops = createOrganisationOps(ownerApi, createKeyring({ secrets: owner.secrets, request: async () => ({}), api: ownerApi, accountEmail: () => null }));
    const loaded = (await ops.loadOrg())!;
    expect(loaded.keyVersion).toBe(2);
    await createNotesOps(ownerApi, ops).saveNote(loaded, note('unter Version 2'));
    expect((await bea.notes.listNotes((await bea.api.getOrg())!)).map((n) => n.title)).toEqual(['unter Version 2']);
  });

  it('leaves out a note that cannot be opened and shows the rest', async () => {
    const { service, people: [owner] } = await firm('owner');
    await owner.org.createOrg('Firma');
    for (const t of ['eins', 'zwei', 'drei']) await owner.notes.saveNote((await owner.api.getOrg())!, note(t));
    const notes = service.org()!.notes;
    notes[0] = { ...notes[0], keyVersion: 9 };
    notes[1] = { ...notes[1], ct: 'A' + notes[1].ct.slice(1) };
    expect((await owner.notes.listNotes((await owner.api.getOrg())!)).map((n) => n.title)).toEqual(['drei']);
  });
});

describe('note fields', () => {
  it.each([
    ['98,5', 98.5],
    ['1’250.00', 1250],
    ['', null],
    ['0', null],
    ['-3', null],
    ['zehn', null],
    ['1,2,3', null],
  ])('price target %j is stored as %j', (typed, stored) => {
    expect(parseTarget(typed)).toBe(stored);
  });

  it('trims title and thesis and leaves out an empty horizon', () => {
    const n = noteFromForm({ symbol: 'ROG.SW', title: ' Qualität ', stance: 'Halten', target: '0', horizon: '  ', thesis: ' Warum \n' });
    expect(n).toEqual({ symbol: 'ROG.SW', title: 'Qualität', stance: 'Halten', target: null, thesis: 'Warum' });
  });

  it('filters by symbol, stance and a search in symbol, title and thesis regardless of case, newest first', () => {
    const n = (id: string, symbol: string, stance: ResearchNote['stance'], thesis: string, updatedAt: string): ResearchNote => ({
      id, symbol, title: `Titel ${id}`, stance, target: null, thesis, authorId: 'a', createdAt: updatedAt, updatedAt,
    });
    const all = [
      n('1', 'NESN.SW', 'Kaufen', 'Starke Marken', '2026-03-01T10:00:00.000Z'),
      n('2', 'ROG.SW', 'Halten', 'Pipeline und Dividende', '2026-03-03T10:00:00.000Z'),
      n('3', 'NESN.SW', 'Halten', 'Bewertung hoch', '2026-03-02T10:00:00.000Z'),
    ];
    expect(filterNotes(all, {}).map((x) => x.id)).toEqual(['2', '3', '1']);
    expect(filterNotes(all, { symbol: 'NESN.SW' }).map((x) => x.id)).toEqual(['3', '1']);
    expect(filterNotes(all, { stance: 'Halten' }).map((x) => x.id)).toEqual(['2', '3']);
    expect(filterNotes(all, { search: 'DIVIDENDE' }).map((x) => x.id)).toEqual(['2']);
    expect(filterNotes(all, { search: 'nesn bew' }).map((x) => x.id)).toEqual([]);
  });
});
