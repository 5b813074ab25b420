import { describe, expect, it } from 'vitest';
import type { Json } from '../cloud/api';
import { createCollabApi } from './collab-api';

function recording(answer: Json = {}) {
  const calls: unknown[][] = [];
  const api = createCollabApi(async (method, path, body) => {
    calls.push(body === undefined ? [method, path] : [method, path, body]);
    return answer;
  });
  return { api, calls };
}

const grant = { userId: 'u2', wrappedKey: 'w', wrapIv: 'i' };
const versioned = { version: 1, wrappedKey: 'w', wrapIv: 'i' };

describe('the collaboration requests', () => {
  it.each([
    ['read', (a) => a.read('c/1', 41), ['POST', '/chat/conversations/c%2F1/read', { lastId: 41 }]],
    ['leave', (a) => a.leave('c1'), ['POST', '/chat/conversations/c1/leave']],
    ['remove', (a) => a.remove('c1'), ['DELETE', '/chat/conversations/c1']],
    ['rename', (a) => a.renameConversation('c1', 'ct', 'iv'), ['PUT', '/chat/conversations/c1/name', { nameCt: 'ct', nameIv: 'iv' }]],
    ['add member', (a) => a.addMember('c1', 'u2', [versioned]), ['POST', '/chat/conversations/c1/members', { userId: 'u2', keys: [versioned] }]],
    ['remove member', (a) => a.removeMember('c1', 'u2', 3, [grant]), ['POST', '/chat/conversations/c1/remove', { userId: 'u2', version: 3, keys: [grant] }]],
    ['rotate', (a) => a.rotate('c1', 2, [grant]), ['POST', '/chat/conversations/c1/rotate', { version: 2, keys: [grant] }]],
    ['verify password', (a) => a.verifyPassword('ab'), ['POST', '/chat/verify-password', { authKey: 'ab' }]],
    ['create organisation', (a) => a.createOrg('Firma', { wrappedKey: 'w', wrapIv: 'i' }), ['POST', '/org', { name: 'Firma', key: { wrappedKey: 'w', wrapIv: 'i' } }]],
    ['rename organisation', (a) => a.renameOrg('Neu'), ['PUT', '/org/name', { name: 'Neu' }]],
    ['change role', (a) => a.setMemberRole('u2', 'admin'), ['POST', '/org/members/u2/role', { role: 'admin' }]],
    ['leave organisation', (a) => a.leaveOrg(), ['POST', '/org/leave']],
    ['invite', (a) => a.invite('u2', 'member', [versioned]), ['POST', '/org/members', { userId: 'u2', role: 'member', keys: [versioned] }]],
    ['remove from organisation', (a) => a.removeOrgMember('u2', 4, [grant]), ['POST', '/org/members/u2/remove', { version: 4, keys: [grant] }]],
    ['rotate organisation', (a) => a.rotateOrg(2, [grant]), ['POST', '/org/rotate', { version: 2, keys: [grant] }]],
    ['create note', (a) => a.createNote({ keyVersion: 1, ct: 'c', iv: 'i' }), ['POST', '/notes', { keyVersion: 1, ct: 'c', iv: 'i' }]],
    ['update note', (a) => a.updateNote('n1', { keyVersion: 2, ct: 'c', iv: 'i' }), ['PUT', '/notes/n1', { keyVersion: 2, ct: 'c', iv: 'i' }]],
    ['delete note', (a) => a.deleteNote('n1'), ['DELETE', '/notes/n1']],
  ] as [string, (a: ReturnType<typeof createCollabApi>) => Promise<unknown>, unknown[]][])('%s', async (_, call, sent) => {
    const { api, calls } = recording({ id: 'x' });
    await call(api);
    expect(calls).toEqual([sent]);
  });

  it('asks for messages after an id, 200 at a time, and leaves out records without a usable id', async () => {
    const { api, calls } = recording({ data: [{ id: 7, senderId: 'u', keyVersion: 1, ciphertext: 'c', iv: 'i', createdAt: 't' }, { id: 'x' }, 'kaputt'] });
    const messages = await api.messages('c1', 6);
    expect(calls).toEqual([['GET', '/chat/conversations/c1/messages?after=6&limit=200']]);
    expect(messages.map((m) => m.id)).toEqual([7]);
  });

  it('reads records with missing fields as empty values, and no organisation as null', async () => {
    const { api } = recording({ data: [{ id: 'c1', kind: 'direct', members: [{ id: 'u' }], keys: [{ version: 1 }] }] });
    const [c] = await api.list();
    expect(c).toMatchObject({ id: 'c1', kind: 'direct', keyVersion: 0, needsRotation: false, role: 'member', unread: 0, lastMessageAt: '' });
    expect(c.members[0]).toEqual({ id: 'u', email: '', displayName: '', role: '', publicKey: '' });
    expect(c.keys[0].wrappedByPublicKey).toBe('');
    expect(await recording({ org: null }).api.getOrg()).toBeNull();
  });

  it('refuses an answer without the new id it promised', async () => {
    await expect(recording({}).api.sendMessage('c1', { keyVersion: 1, ciphertext: 'c', iv: 'i' })).rejects.toThrow('Unerwartete Antwort des Servers.');
    await expect(recording({}).api.createConversation({ kind: 'team', nameCt: 'c', nameIv: 'i', keys: [] })).rejects.toThrow('Unerwartete Antwort des Servers.');
  });
});
