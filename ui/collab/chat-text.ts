// How the chat shows people and messages: symbol links in message texts, sender names, initials and
// day groups. Message texts stay plain text; only a `$SYMBOL` becomes a link.
import { formatDate } from '../core/format';
import type { Member } from './collab-api';
import type { ChatMessage } from './conversations';

export type TextPart = { readonly text: string } | { readonly symbol: string };

/** "$", then 1 to 20 of A–Z, a–z, 0–9, "." and "-", then one more letter or digit; the longest such run. */
const SYMBOL = /\$([A-Za-z0-9.-]{1,20}[A-Za-z0-9])/g;

/** The text split around symbol links; a link carries the symbol in upper case without "$". */
export function splitSymbols(text: string): TextPart[] {
  const parts: TextPart[] = [];
  let from = 0;
  for (const match of text.matchAll(SYMBOL)) {
    if (match.index > from) parts.push({ text: text.slice(from, match.index) });
    parts.push({ symbol: match[1].toUpperCase() });
    from = match.index + match[0].length;
  }
  if (from < text.length) parts.push({ text: text.slice(from) });
  return parts;
}

export const OWN_NAME = 'Sie';
export const FORMER_MEMBER = 'Ehemaliges Mitglied';

/** The display name, or the e-mail when there is none. */
export const memberName = (m: Pick<Member, 'displayName' | 'email'>) => m.displayName || m.email;

export function senderName(senderId: string, ownId: string, members: readonly Member[]): string {
  if (senderId === ownId) return OWN_NAME;
  const m = members.find((x) => x.id === senderId);
  return m ? memberName(m) : FORMER_MEMBER;
}

/** The first letters of the first two parts of a name split at blanks, at signs and full stops. */
export function initials(name: string): string {
  return name
    .split(/[\s@.]+/)
    .filter((part) => part !== '')
    .slice(0, 2)
    .map((part) => part[0].toUpperCase())
    .join('');
}

export interface DayGroup {
  readonly day: string;
  /** "EEEE, d. MMMM" in upper case, in the interface language. */
  readonly title: string;
  readonly messages: readonly ChatMessage[];
}

/**
 * Consecutive messages of one calendar day on this computer. The local day, not the instant's UTC
 * date: a message written shortly after midnight belongs under the day the clock showed.
 */
export function dayGroups(messages: readonly ChatMessage[]): DayGroup[] {
  const groups: { day: string; title: string; messages: ChatMessage[] }[] = [];
  for (const m of messages) {
    const day = formatDate(m.createdAt, 'yyyy-MM-dd');
    const last = groups[groups.length - 1];
    if (last && last.day === day) last.messages.push(m);
    else groups.push({ day, title: formatDate(day, 'EEEE, d. MMMM').toUpperCase(), messages: [m] });
  }
  return groups;
}
