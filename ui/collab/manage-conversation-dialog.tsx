// "Team verwalten" / "Gespräch": name, members, adding and removing people, leaving or deleting.
import { useState } from 'react';
import { useStore } from 'zustand';
import { Button, Field, Modal, TextInput, confirmAction } from '../core/kit';
import type { ChatSession } from './chat-session';
import { memberName, OWN_NAME } from './chat-text';
import type { Conversation } from './conversations';
import { PersonField } from './people-picker';

export function ManageConversationDialog({
  open,
  session,
  conversation: c,
  ownId,
  onClose,
}: {
  open: boolean;
  session: ChatSession;
  conversation: Conversation;
  ownId: string;
  onClose: () => void;
}) {
  const ownsTeam = c.kind === 'team' && c.role === 'owner';
  const [name, setName] = useState(c.name);
  const error = useStore(session.store, (s) => s.error);
  const quietly = (p: Promise<unknown>) => void p.catch(() => undefined);

  async function remove(userId: string, who: string) {
    if (!(await confirmAction('Person entfernen?', `${who} verliert den Zugang. Für neue Nachrichten wird ein neuer Schlüssel erzeugt.`, 'Entfernen'))) return;
    quietly(session.removeMember(c.id, userId));
  }

  async function leaveOrDelete() {
    const ok = ownsTeam
      ? await confirmAction('Team löschen?', 'Das Team und alle Nachrichten werden für alle gelöscht.', 'Löschen')
      : await confirmAction('Gespräch verlassen?', 'Sie sehen die Nachrichten danach nicht mehr.', 'Verlassen');
    if (!ok) return;
    try {
      await session.leaveOrDelete(c.id, ownsTeam ? 'remove' : 'leave');
      onClose();
    } catch {
      // The session shows the error.
    }
  }

  return (
    <Modal
      open={open}
      onClose={onClose}
      title={c.kind === 'team' ? 'Team verwalten' : 'Gespräch'}
      footer={
        <>
          <Button variant="danger" onClick={() => void leaveOrDelete()}>
            {ownsTeam ? 'Team löschen' : 'Verlassen'}
          </Button>
          <span className="spacer" />
          <Button variant="ghost" onClick={onClose}>
            Schliessen
          </Button>
        </>
      }
    >
      <div className="collab-dialog" data-testid="manage-conversation">
        {ownsTeam && (
          <Field label="Name">
            <div className="collab-inline">
              <TextInput value={name} onChange={(e) => setName(e.target.value)} translate="no" />
              <Button disabled={name.trim() === ''} onClick={() => quietly(session.rename(c.id, name.trim()))}>
                Speichern
              </Button>
            </div>
          </Field>
        )}
        <div>
          <div className="eyebrow">Mitglieder</div>
          <ul className="collab-people">
            {c.members.map((m) => {
              const self = m.id === ownId;
              return (
                <li key={m.id} data-member={m.email}>
                  <span className="collab-person">
                    <span translate={self ? undefined : 'no'}>{self ? OWN_NAME : memberName(m)}</span>
                    <span className="muted">
                      <span translate="no">{m.email}</span>
                      {m.role === 'owner' && (<>{' · '}<span>Besitzer</span></>)}
                    </span>
                  </span>
                  {ownsTeam && !self && (
                    <a role="button" tabIndex={0} className="collab-link" onClick={() => void remove(m.id, memberName(m))}>
                      Entfernen
                    </a>
                  )}
                </li>
              );
            })}
          </ul>
        </div>
        {ownsTeam && <PersonField label="Person hinzufügen (E-Mail)" onAdd={(email) => session.addMember(c.id, email)} onError={() => undefined} />}
        {error && (
          <div className="collab-error" role="alert">
            {error}
          </div>
        )}
        <p className="collab-note">
          Inhalte und Namen sind Ende-zu-Ende verschlüsselt. Der Server kennt nur, wer an einem Gespräch teilnimmt und wann geschrieben wurde. Schlüsselversion {c.keyVersion}.
        </p>
      </div>
    </Modal>
  );
}
