// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { Member } from './collab-api';
import type { ChatMessage } from './conversations';
import { MESSAGE_WINDOW, MessageList } from './message-list';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
beforeEach(() => {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const members: Member[] = [{ id: 'b', email: 'b@example.ch', displayName: '<i>Beat</i>', role: 'member', publicKey: '' }];
const at = '2026-03-02T09:15:00.000Z';

it('shows texts and names as plain text, links only $SYMBOL, and dims what could not be opened', () => {
  const onSymbol = vi.fn();
  const messages: ChatMessage[] = [
    { id: 1, senderId: 'b', text: '<img src=x onerror="alert(1)"> Kauf $nesn.sw.', createdAt: at },
    { id: 2, senderId: 'gone', text: 'Nachricht kann nicht entschlüsselt werden.', createdAt: at, unreadable: true },
    { id: 3, senderId: 'me', text: 'Meine Antwort', createdAt: at },
  ];
  act(() => root.render(<MessageList messages={messages} ownId="me" members={members} team onSymbol={onSymbol} />));
  expect(host.querySelector('img, i')).toBeNull();
  const first = host.querySelector('[data-message-id="1"]')!;
  expect(first.querySelector('.chat-sender')!.textContent).toBe('<i>Beat</i>');
  expect(first.querySelector('.chat-text')!.textContent).toBe('<img src=x onerror="alert(1)"> Kauf NESN.SW.');
  act(() => first.querySelector('a')!.click());
  expect(onSymbol).toHaveBeenCalledWith('NESN.SW');
  const second = host.querySelector('[data-message-id="2"]')!;
  expect(second.querySelector('.chat-bubble')!.classList.contains('unreadable')).toBe(true);
  expect(second.querySelector('.chat-sender')!.textContent).toBe('Ehemaliges Mitglied');
  expect(second.querySelector('a')).toBeNull();
  // Own messages sit on the right and carry no name.
  const third = host.querySelector('[data-message-id="3"]')!;
  expect([third.classList.contains('own'), third.querySelector('.chat-sender')]).toEqual([true, null]);
});

it('renders only the latest messages of a long history', () => {
  const messages = Array.from({ length: 5000 }, (_, i): ChatMessage => ({ id: i + 1, senderId: 'b', text: `m${i + 1}`, createdAt: at }));
  act(() => root.render(<MessageList messages={messages} ownId="me" members={members} team={false} onSymbol={() => {}} />));
  const ids = [...host.querySelectorAll('[data-message-id]')].map((e) => Number(e.getAttribute('data-message-id')));
  expect(ids).toHaveLength(MESSAGE_WINDOW);
  expect(ids.at(-1)).toBe(5000);
});
