import { describe, expect, it } from 'vitest';
import { createChatOps, UNREADABLE } from './conversations';
import { clientOf, fakeChatService } from './fake-collab-service';
import { NO_PUBLIC_KEY, NOT_SET_UP } from './keyring';

async function world(...ids: string[]) {
  const service = fakeChatService();
  const people = [];
  for (const id of ids) {
    const client = await clientOf(service, id);
    people.push({ ...client, chat: createChatOps(client.api, client.keyring) });
  }
  return { service, people };
}

async function read(p: Awaited<ReturnType<typeof world>>['people'][number], conversationId: string) {
  const record = (await p.api.list()).find((c) => c.id === conversationId)!;
  return p.chat.decryptMessages(record, await p.api.messages(conversationId, 0));
}

describe('conversations between key pairs', () => {
  it('a team created by A is named and readable for B, who reads what A wrote', async () => {
    const { people: [a, b] } = await world('a', 'b');
    const id = await a.chat.createConversation('team', 'Investment-Komitee', [b.user, a.user]);
    const atA = (await a.api.list())[0];
    await a.chat.sendMessage(atA, 'Wir kaufen $NESN.SW');
    const atB = (await b.api.list())[0];
    expect(atB.members.map((m) => m.id)).toEqual(['a', 'b']);
    expect((await b.chat.decryptConversation(atB)).name).toBe('Investment-Komitee');
    expect((await read(b, id)).map((m) => [m.senderId, m.text])).toEqual([['a', 'Wir kaufen $NESN.SW']]);
  });

  it('a removed member cannot open what follows, the others read every version, and a newcomer reads the history', async () => {
    const { service, people: [a, b, c, d] } = await world('a', 'b', 'c', 'd');
    const id = await a.chat.createConversation('team', 'Desk', [b.user, c.user]);
    await a.chat.sendMessage((await a.api.list())[0], 'vor der Entfernung');
    await a.chat.removeConversationMember((await a.api.list())[0], 'c');
    expect((await a.api.list())[0].keyVersion).toBe(2);
    await b.chat.sendMessage((await b.api.list())[0], 'nach der Entfernung');

    expect((await read(a, id)).map((m) => m.text)).toEqual(['vor der Entfernung', 'nach der Entfernung']);
    expect((await read(b, id)).map((m) => m.text)).toEqual(['vor der Entfernung', 'nach der Entfernung']);
    // Everything ever addressed to C, and every message: the new version stays closed to C.
    const held = service.conversations[0];
    const cKeys = held.keys.filter((k) => k.userId === 'c');
    expect(cKeys.map((k) => k.version)).toEqual([1]);
    const atC = await c.chat.decryptMessages({ id, keys: cKeys }, held.messages);
    expect(atC.map((m) => m.text)).toEqual(['vor der Entfernung', UNREADABLE]);

    await a.chat.addConversationMember((await a.api.list())[0], d.user);
    expect((await read(d, id)).map((m) => m.text)).toEqual(['vor der Entfernung', 'nach der Entfernung']);
  });

  it('a rotation gives every member the next version and the conversation goes on under it', async () => {
    const { people: [a, b] } = await world('a', 'b');
    const id = await a.chat.createConversation('direct', 'B', [b.user]);
    await a.chat.rotateConversation((await a.api.list())[0]);
    const atB = (await b.api.list())[0];
    expect([atB.keyVersion, atB.keys.map((k) => k.version)]).toEqual([2, [1, 2]]);
    await b.chat.sendMessage(atB, 'unter Version 2');
    expect((await read(a, id)).map((m) => m.text)).toEqual(['unter Version 2']);
  });

  it('one message that cannot be opened stands in its place and the rest of the batch is read', async () => {
    const { service, people: [a] } = await world('a');
    const id = await a.chat.createConversation('team', 'Allein', []);
    for (const text of ['eins', 'zwei', 'drei']) await a.chat.sendMessage((await a.api.list())[0], text);
    const messages = service.conversations[0].messages;
    messages[0] = { ...messages[0], keyVersion: 7 };
    messages[1] = { ...messages[1], ciphertext: 'A' + messages[1].ciphertext.slice(1) };
    const out = await read(a, id);
    expect(out.map((m) => [m.text, m.unreadable ?? false])).toEqual([
      [UNREADABLE, true],
      [UNREADABLE, true],
      ['drei', false],
    ]);
  });

  it('a name that cannot be opened shows the kind instead', async () => {
    const { people: [a] } = await world('a');
    await a.chat.createConversation('direct', 'B', []);
    const record = (await a.api.list())[0];
    expect((await a.chat.decryptConversation({ ...record, nameCt: 'A' + record.nameCt.slice(1) })).name).toBe('Direktnachricht');
    expect((await a.chat.decryptConversation({ ...record, id: 'ohne-schluessel', kind: 'team', keys: [] })).name).toBe('Team');
  });

  it('refuses a person without chat keys and a device without them, with their messages', async () => {
    const { people: [a, b] } = await world('a', 'b');
    await expect(a.chat.createConversation('direct', 'B', [{ ...b.user, publicKey: '' }])).rejects.toThrow(NO_PUBLIC_KEY);
    b.stored.clear();
    await expect(b.keyring.ownUserId()).rejects.toThrow(NOT_SET_UP);
  });
});

describe('the key caches', () => {
  it('forget identity, pair keys and conversation keys when cleared, so another account starts from nothing', async () => {
    const { people: [a, b] } = await world('a', 'b');
    await a.chat.createConversation('team', 'Desk', [b.user]);
    const record = (await a.api.list())[0];
    await a.chat.sendMessage(record, 'vorher');
    expect(await a.keyring.ownUserId()).toBe('a');

    // The same device now holds B's keys, as after signing out and in as B.
    a.stored.set('chat-key', b.stored.get('chat-key')!);
    expect(await a.keyring.ownUserId()).toBe('a');
    a.keyring.clear();
    await expect(a.chat.conversationKey(record, 1)).rejects.toThrow();
    expect((await a.keyring.loadChatIdentity()).pub).toBe(b.user.publicKey);
  });
});
