// The tab "Notizen" of a security page: the organisation's notes on that one security.
import { ChatSetup } from './chat-setup';
import { NotesList } from './notes-list';
import { NoOrganisation } from './organisation-frame';
import { useOrganisation } from './use-organisation';
import './collab.css';

export function SecurityNotesTab({ symbol }: { symbol: string }) {
  const state = useOrganisation();
  if (state.ready === false) return <ChatSetup onReady={() => state.setReady(true)} />;
  if (!state.logged || state.org === undefined) return null;
  if (state.org === null) return <NoOrganisation body="Notizen werden in Ihrer Organisation geteilt und verschlüsselt. Richten Sie zuerst Ihre Organisation ein." />;
  return <NotesList org={state.org} me={state.me} symbol={symbol} />;
}
