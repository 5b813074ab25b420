// "Neues Gespräch": a team with a name and any number of people, or a direct conversation with one.
import { useState } from 'react';
import { X } from 'lucide-react';
import { Button, Field, IconButton, Modal, Tabs, TextInput } from '../core/kit';
import type { ChatSession } from './chat-session';
import { memberName } from './chat-text';
import type { ConversationKind, Person } from './collab-api';
import { findChatPerson, PersonField } from './people-picker';
import { useAction } from './use-action';

export function NewConversationDialog({ open, session, onClose }: { open: boolean; session: ChatSession; onClose: () => void }) {
  const [kind, setKind] = useState<ConversationKind>('team');
  const [name, setName] = useState('');
  const [people, setPeople] = useState<readonly Person[]>([]);
  const { busy, error, setError, run } = useAction();

  function close() {
    setName('');
    setPeople([]);
    setError('');
    onClose();
  }

  async function add(email: string) {
    const person = await findChatPerson(email);
    if (people.some((p) => p.id === person.id)) return;
    setPeople(kind === 'direct' ? [person] : [...people, person]);
  }

  const canCreate = kind === 'direct' ? people.length === 1 : name.trim() !== '';
  async function create() {
    if (!canCreate) return;
    const title = kind === 'direct' ? memberName(people[0]) : name.trim();
    if (await run(() => session.createConversation(kind, title, people))) close();
  }

  return (
    <Modal
      open={open}
      onClose={close}
      title={kind === 'team' ? 'Neues Team' : 'Neue Direktnachricht'}
      footer={
        <>
          <Button variant="ghost" onClick={close}>
            Abbrechen
          </Button>
          <Button variant="primary" disabled={!canCreate || busy} onClick={() => void create()}>
            {busy ? '…' : 'Erstellen'}
          </Button>
        </>
      }
    >
      <div className="collab-dialog" data-testid="new-conversation">
        <Tabs
          value={kind}
          options={[
            { value: 'team', label: 'Team' },
            { value: 'direct', label: 'Direktnachricht' },
          ]}
          onChange={(k) => {
            setKind(k);
            setPeople([]);
          }}
        />
        {kind === 'team' && (
          <Field label="Name">
            <TextInput placeholder="z.B. Investment-Komitee" value={name} onChange={(e) => setName(e.target.value)} />
          </Field>
        )}
        <PersonField
          label={kind === 'team' ? 'Personen einladen (E-Mail)' : 'E-Mail der Person'}
          hint="Die Person braucht ein Kestrel-Konto mit eingerichtetem Chat."
          onAdd={add}
          onError={setError}
        />
        {people.length > 0 && (
          <ul className="collab-people">
            {people.map((p) => (
              <li key={p.id}>
                <span className="collab-person" translate="no">
                  <span>{memberName(p)}</span>
                  <span className="muted">{p.email}</span>
                </span>
                <IconButton label="Entfernen" onClick={() => setPeople(people.filter((x) => x.id !== p.id))}>
                  <X size={14} />
                </IconButton>
              </li>
            ))}
          </ul>
        )}
        {error && (
          <div className="collab-error" role="alert">
            {error}
          </div>
        )}
      </div>
    </Modal>
  );
}
