// The ready chat: conversations on the left, the open conversation with its composer on the right.
import { useEffect, useState, type KeyboardEvent } from 'react';
import { useStore } from 'zustand';
import { Plus, Send, Users } from 'lucide-react';
import { Button, EmptyState, IconButton } from '../core/kit';
import { formatDate } from '../core/format';
import { useAppStore } from '../core/store';
import { createChatSession, type ChatSession } from './chat-session';
import { initials, memberName, OWN_NAME } from './chat-text';
import { collabApi, chatOps, keyring } from './collab-service';
import type { ChatMessage, Conversation } from './conversations';
import { ManageConversationDialog } from './manage-conversation-dialog';
import { MessageList } from './message-list';
import { NewConversationDialog } from './new-conversation-dialog';

const MAX_COMPOSER_ROWS = 5;
const NO_MESSAGES: readonly ChatMessage[] = [];

function ConversationRow({ c, open, onOpen }: { c: Conversation; open: boolean; onOpen: () => void }) {
  const kindLine = c.kind === 'team' ? `${c.members.length} Personen` : 'Direkt';
  return (
    <button type="button" className={`chat-row${open ? ' active' : ''}`} onClick={onOpen} data-conversation={c.id}>
      <span className="chat-avatar" translate="no">
        {c.kind === 'team' ? <Users size={15} /> : initials(c.name)}
      </span>
      <span className="chat-row-main">
        <span className="chat-row-name" translate="no">
          {c.name}
        </span>
        <span className="chat-row-sub">
          <span>{kindLine}</span>
          {c.lastMessageAt && <span className="tabular"> · {formatDate(c.lastMessageAt, 'd. MMM HH:mm')}</span>}
        </span>
      </span>
      {c.unread > 0 && !open && <span className="nav-badge">{c.unread}</span>}
    </button>
  );
}

function Composer({ session }: { session: ChatSession }) {
  const [text, setText] = useState('');
  const rows = Math.min(MAX_COMPOSER_ROWS, text.split('\n').length);
  async function send() {
    const sending = text;
    if (sending.trim() === '') return;
    setText('');
    if (!(await session.send(sending))) setText(sending);
  }
  function onKey(e: KeyboardEvent<HTMLTextAreaElement>) {
    if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      void send();
    }
  }
  return (
    <div className="chat-composer">
      <textarea
        className="input chat-input"
        rows={rows}
        value={text}
        placeholder="Nachricht schreiben · Enter sendet · $NESN.SW verlinkt einen Titel"
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKey}
      />
      <IconButton label="Senden" round className="chat-send" disabled={text.trim() === ''} onClick={() => void send()}>
        <Send size={15} />
      </IconButton>
    </div>
  );
}

export function ChatRoom() {
  const [session] = useState(() => createChatSession({ api: collabApi, ops: chatOps, ownUserId: keyring.ownUserId }));
  useEffect(() => {
    void session.start();
    return () => session.stop();
  }, [session]);
  const conversations = useStore(session.store, (s) => s.conversations);
  const selectedId = useStore(session.store, (s) => s.selectedId);
  const messages = useStore(session.store, (s) => (s.selectedId ? s.messages[s.selectedId] : undefined));
  const ownId = useStore(session.store, (s) => s.ownId);
  const error = useStore(session.store, (s) => s.error);
  const listed = useStore(session.store, (s) => s.listed);
  const openSecurity = useAppStore((s) => s.openSecurity);
  const [creating, setCreating] = useState(false);
  const [managing, setManaging] = useState(false);
  const open = conversations.find((c) => c.id === selectedId);

  return (
    <div className="chat-layout">
      <aside className="chat-list">
        <div className="chat-list-head">
          <span className="eyebrow">Gespräche</span>
          <IconButton label="Neues Gespräch" onClick={() => setCreating(true)}>
            <Plus size={16} />
          </IconButton>
        </div>
        <div className="chat-list-rows">
          {listed && conversations.length === 0 && (
            <p className="chat-list-empty">Noch keine Gespräche. Erstellen Sie ein Team oder schreiben Sie einer Person direkt.</p>
          )}
          {conversations.map((c) => (
            <ConversationRow key={c.id} c={c} open={c.id === selectedId} onOpen={() => session.select(c.id)} />
          ))}
        </div>
      </aside>
      <section className="chat-main">
        {open ? (
          <>
            <div className="chat-main-head">
              <div className="chat-main-title">
                <div className="chat-main-name" translate="no">
                  {open.name}
                </div>
                <div className="chat-main-members">
                  {open.members.map((m, i) => (
                    <span key={m.id} translate={m.id === ownId ? undefined : 'no'}>
                      {i > 0 && ', '}
                      {m.id === ownId ? OWN_NAME : memberName(m)}
                    </span>
                  ))}
                </div>
              </div>
              <Button small onClick={() => setManaging(true)}>
                {open.kind === 'team' ? 'Mitglieder' : 'Details'}
              </Button>
            </div>
            <MessageList
              key={open.id}
              messages={messages ?? NO_MESSAGES}
              ownId={ownId}
              members={open.members}
              team={open.kind === 'team'}
              onSymbol={openSecurity}
            />
            {error && (
              <div className="collab-error chat-error" role="alert">
                {error}
              </div>
            )}
            <Composer key={open.id} session={session} />
          </>
        ) : (
          <>
            {error && (
              <div className="collab-error chat-error" role="alert">
                {error}
              </div>
            )}
            <EmptyState
              title="Kein Gespräch ausgewählt"
              body="Wählen Sie links ein Gespräch oder erstellen Sie ein neues Team."
              action={
                <Button variant="primary" onClick={() => setCreating(true)}>
                  Neues Gespräch
                </Button>
              }
            />
          </>
        )}
      </section>
      <NewConversationDialog open={creating} session={session} onClose={() => setCreating(false)} />
      {open && <ManageConversationDialog open={managing} session={session} conversation={open} ownId={ownId} onClose={() => setManaging(false)} />}
    </div>
  );
}
