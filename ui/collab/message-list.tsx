// The messages of the open conversation in day groups. Only the latest messages are rendered, and
// older ones are added as the reader scrolls up, so a history of thousands opens at once.
import { Fragment, useLayoutEffect, useRef, useState } from 'react';
import { formatDate } from '../core/format';
import type { Member } from './collab-api';
import { dayGroups, FORMER_MEMBER, senderName, splitSymbols } from './chat-text';
import type { ChatMessage } from './conversations';

/** Messages rendered at first and added per step when scrolling up. */
export const MESSAGE_WINDOW = 60;
/** Distance from the top, in pixels, at which older messages are added. */
const NEAR_TOP = 120;

function MessageText({ text, onSymbol }: { text: string; onSymbol: (symbol: string) => void }) {
  // What people wrote is theirs: never translated, never read as markup.
  return (
    <div className="chat-text" translate="no">
      {splitSymbols(text).map((part, i) =>
        'symbol' in part ? (
          <a key={i} role="link" tabIndex={0} onClick={() => onSymbol(part.symbol)} onKeyDown={(e) => e.key === 'Enter' && onSymbol(part.symbol)}>
            {part.symbol}
          </a>
        ) : (
          <Fragment key={i}>{part.text}</Fragment>
        ),
      )}
    </div>
  );
}

/** A member's name is theirs; the placeholder for a former member is interface text. */
function SenderName({ name }: { name: string }) {
  return (
    <div className="chat-sender" translate={name === FORMER_MEMBER ? undefined : 'no'}>
      {name}
    </div>
  );
}

export function MessageList({
  messages,
  ownId,
  members,
  team,
  onSymbol,
}: {
  messages: readonly ChatMessage[];
  ownId: string;
  members: readonly Member[];
  team: boolean;
  onSymbol: (symbol: string) => void;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState(MESSAGE_WINDOW);
  // When older messages were added above, the reader stays where they were.
  const keepFrom = useRef<number | null>(null);
  const visible = messages.length > shown ? messages.slice(messages.length - shown) : messages;

  useLayoutEffect(() => {
    const el = scroller.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [messages]);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el || keepFrom.current === null) return;
    el.scrollTop += el.scrollHeight - keepFrom.current;
    keepFrom.current = null;
  }, [shown]);

  function onScroll() {
    const el = scroller.current;
    if (!el || el.scrollTop > NEAR_TOP || shown >= messages.length || keepFrom.current !== null) return;
    keepFrom.current = el.scrollHeight;
    setShown((n) => n + MESSAGE_WINDOW);
  }

  return (
    <div className="chat-messages" ref={scroller} onScroll={onScroll} data-testid="chat-messages">
      {messages.length === 0 && (
        <div className="chat-empty">Noch keine Nachrichten. Schreiben Sie die erste – Titel lassen sich mit $SYMBOL verlinken, z.B. $NESN.SW.</div>
      )}
      {dayGroups(visible).map((group) => (
        <div className="chat-day" key={group.day + group.messages[0].id}>
          <div className="chat-day-title">{group.title}</div>
          {group.messages.map((m) => {
            const own = m.senderId === ownId;
            return (
              <div key={m.id} className={`chat-bubble-row${own ? ' own' : ''}`} data-message-id={m.id}>
                <div className={`chat-bubble${m.unreadable ? ' unreadable' : ''}`}>
                  {team && !own && <SenderName name={senderName(m.senderId, ownId, members)} />}
                  {m.unreadable ? <div className="chat-text">{m.text}</div> : <MessageText text={m.text} onSymbol={onSymbol} />}
                  <div className="chat-time">{formatDate(m.createdAt, 'HH:mm')}</div>
                </div>
              </div>
            );
          })}
        </div>
      ))}
    </div>
  );
}
