// The chat's own code in a bare page: decrypting a conversation's messages, and opening a
// conversation with many held messages. Driven by bench/collab-chat.mjs.
import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import '../../assets/style.css';
import '../../ui/collab/collab.css';
import { toBase64 } from '../../ui/cloud/codec';
import type { CollabApi, ConversationRecord, MessageRecord } from '../../ui/collab/collab-api';
import { createChatOps, type ChatMessage } from '../../ui/collab/conversations';
import { createKeyring } from '../../ui/collab/keyring';
import { messageLabel, newSharedKey, sealText } from '../../ui/collab/keys';
import { MessageList } from '../../ui/collab/message-list';
import { NotesList } from '../../ui/collab/notes-list';
import { STANCES, type ResearchNote } from '../../ui/collab/notes';

async function conversationWith(count: number) {
  const pair = (await crypto.subtle.generateKey({ name: 'ECDH', namedCurve: 'P-256' }, true, ['deriveBits'])) as CryptoKeyPair;
  const priv = toBase64(new Uint8Array(await crypto.subtle.exportKey('pkcs8', pair.privateKey)));
  const pub = toBase64(new Uint8Array(await crypto.subtle.exportKey('spki', pair.publicKey)));
  const secrets = { get: async () => JSON.stringify({ priv, pub }), set: async () => {}, remove: async () => {} };
  const api = { profile: async () => ({ id: 'me', email: '', displayName: '', publicKey: pub }) } as unknown as CollabApi;
  const keyring = createKeyring({ secrets, request: async () => ({}), api, accountEmail: () => null });
  const key = await newSharedKey();
  const wrapped = await keyring.wrapKeyFor(key.raw, pub);
  const record = { id: 'c1', keys: [{ version: 1, ...wrapped, wrappedByPublicKey: pub }] } as unknown as ConversationRecord;
  const messages: MessageRecord[] = [];
  for (let i = 1; i <= count; i++) {
    const sealed = await sealText(key.key, JSON.stringify({ text: `Nachricht ${i}: Wir halten $NESN.SW bis zum Kursziel.` }), messageLabel('c1', 1));
    messages.push({ id: i, senderId: i % 3 ? 'b' : 'me', keyVersion: 1, ciphertext: sealed.ct, iv: sealed.iv, createdAt: new Date(Date.UTC(2026, 2, 1) + i * 600_000).toISOString() });
  }
  return { keyring, record, messages, api };
}

/** Wall milliseconds of `decryptMessages` over `count` messages, each round with fresh caches. */
async function decrypt(count: number, rounds: number): Promise<number[]> {
  const out: number[] = [];
  for (let r = 0; r < rounds; r++) {
    const { keyring, record, messages, api } = await conversationWith(count);
    keyring.clear();
    const ops = createChatOps(api, keyring);
    const t0 = performance.now();
    const opened = await ops.decryptMessages(record, messages);
    out.push(performance.now() - t0);
    if (opened.some((m) => m.unreadable)) throw new Error('unreadable');
  }
  return out;
}

/** Opens a conversation with `count` held messages; answers each frame's length until the view stood still. */
async function open(count: number): Promise<{ mount: number; frames: number[]; atBottom: boolean }> {
  const messages: ChatMessage[] = Array.from({ length: count }, (_, i) => ({
    id: i + 1,
    senderId: i % 3 ? 'b' : 'me',
    text: `Nachricht ${i + 1}: Wir halten $NESN.SW bis zum Kursziel, mit einer etwas längeren Begründung.`,
    createdAt: new Date(Date.UTC(2026, 2, 1) + i * 600_000).toISOString(),
  }));
  const host = document.getElementById('root')!;
  const root = createRoot(host);
  const frames: number[] = [];
  let last = performance.now();
  let running = true;
  const tick = (t: number) => {
    frames.push(t - last);
    last = t;
    if (running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  await new Promise((r) => setTimeout(r, 100));
  frames.length = 0;
  const t0 = performance.now();
  flushSync(() => root.render(<MessageList messages={messages} ownId="me" members={[]} team onSymbol={() => {}} />));
  const mount = performance.now() - t0;
  await new Promise((r) => setTimeout(r, 500));
  running = false;
  const el = host.querySelector('.chat-messages')!;
  const atBottom = Math.abs(el.scrollHeight - el.clientHeight - el.scrollTop) < 2;
  root.unmount();
  return { mount, frames, atBottom };
}

const nextPaint = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));

/** The notes page's list with `count` notes of `symbols` securities: first paint, then one search keystroke per word. */
async function notes(count: number, symbols: number, words: readonly string[]): Promise<{ firstPaint: number; keystrokes: number[] }> {
  const all: ResearchNote[] = Array.from({ length: count }, (_, i) => ({
    id: `n${i}`,
    symbol: `SYM${i % symbols}.SW`,
    title: `These ${i}: Qualität zum fairen Preis`,
    stance: STANCES[i % 4],
    target: i % 3 ? 90 + (i % 50) : null,
    horizon: '12 Monate',
    thesis: `Katalysatoren ${i}, Bewertung, Risiken. Marken stark, Margen stabil, Dividende wächst. Was die These widerlegen würde: Volumenrückgang.`,
    authorId: i % 2 ? 'me' : 'b',
    createdAt: '2026-03-01T10:00:00.000Z',
    updatedAt: new Date(Date.UTC(2026, 0, 1) + i * 3_600_000).toISOString(),
  }));
  const org = { id: 'o', name: 'Firma', role: 'member', keyVersion: 1, needsRotation: false, keys: [], members: [] } as const;
  const ops = { listNotes: async () => all, deleteNote: async () => undefined };
  const host = document.getElementById('root')!;
  const root = createRoot(host);
  const t0 = performance.now();
  root.render(<NotesList org={org} me="me" ops={ops} />);
  while (!host.querySelector('.note')) await new Promise((r) => requestAnimationFrame(r));
  await nextPaint();
  const firstPaint = performance.now() - t0;
  const input = host.querySelector<HTMLInputElement>('.notes-search')!;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  const keystrokes: number[] = [];
  for (const word of words) {
    const t = performance.now();
    setValue.call(input, word);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await nextPaint();
    keystrokes.push(performance.now() - t);
  }
  root.unmount();
  return { firstPaint, keystrokes };
}

(window as unknown as { chatBench: unknown }).chatBench = { decrypt, open, notes };
