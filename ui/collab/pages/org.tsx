// The organisation page: members and roles, the rights, the client report settings and the
// organisation's own settings. Every action is offered only to the roles that may take it.
import { useState } from 'react';
import { Button, Field, PageHeader, Section, Select, TextInput, confirmAction } from '../../core/kit';
import { MarketDataSignInPrompt } from '../../markets/widgets';
import { ChatSetup, EncryptedMark } from '../chat-setup';
import type { OrganisationRecord, OrgRole } from '../collab-api';
import { collabApi, orgOps } from '../collab-service';
import { memberName } from '../chat-text';
import { may, mayRemove, ROLE_LABELS } from '../organisation';
import { EXAMPLE_EMAIL } from '../people-picker';
import { ReportSettings } from '../report-settings';
import { errorText } from '../error-text';
import { useAction } from '../use-action';
import { useOrganisation, type OrganisationState } from '../use-organisation';
import '../collab.css';

type Run = (action: () => Promise<unknown>) => Promise<boolean>;

function CreateOrganisation({ state }: { state: OrganisationState }) {
  const [name, setName] = useState('');
  const { busy, error, run } = useAction();
  async function create() {
    if (name.trim() === '') return;
    if (await run(() => orgOps.createOrg(name.trim()))) await state.reload();
  }
  return (
    <div className="chat-setup" data-testid="org-create">
      <h3>Organisation einrichten</h3>
      <p>In der Organisation teilen Sie Mandanten mit festgelegten Rechten und Notizen zu Titeln – alles Ende-zu-Ende verschlüsselt.</p>
      <div className="chat-setup-row">
        <TextInput placeholder="Name der Firma, z.B. Muster Vermögensverwaltung AG" value={name} onChange={(e) => setName(e.target.value)} />
        <Button variant="primary" disabled={name.trim() === '' || busy} onClick={() => void create()}>
          {busy ? '…' : 'Erstellen'}
        </Button>
      </div>
      {error && <div className="collab-error">{error}</div>}
    </div>
  );
}

function Members({ org, me, run }: { org: OrganisationRecord; me: string; run: Run }) {
  const [email, setEmail] = useState('');
  const [role, setRole] = useState<OrgRole>('member');
  const [inviting, setInviting] = useState(false);

  async function remove(userId: string, name: string) {
    const ok = await confirmAction(
      'Person entfernen?',
      `${name} verliert den Zugang zur Organisation, zu allen Mandanten und Notizen. Die Schlüssel werden erneuert.`,
      'Entfernen',
    );
    if (ok) await run(() => orgOps.removeOrgMember(org, userId));
  }

  async function invite() {
    if (!email.includes('@') || inviting) return;
    setInviting(true);
    const done = await run(async () => orgOps.inviteMember(org, await collabApi.lookup(email.trim()), role));
    if (done) setEmail('');
    setInviting(false);
  }

  return (
    <Section title="Mitglieder">
      <table className="org-members" data-testid="org-members">
        <thead>
          <tr>
            <th>NAME</th>
            <th>E-MAIL</th>
            <th>ROLLE</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {org.members.map((m) => {
            const self = m.id === me;
            const memberRole = (m.role in ROLE_LABELS ? m.role : 'member') as OrgRole;
            return (
              <tr key={m.id} data-member={m.email}>
                <td>
                  <span translate="no">{self ? memberName(m) : m.displayName || '–'}</span>
                  {self && <span> (Sie)</span>}
                </td>
                <td translate="no">{m.email}</td>
                <td>
                  {may(org.role, 'changeRole') && memberRole !== 'owner' ? (
                    <Select
                      aria-label="Rolle"
                      value={memberRole}
                      onChange={(e) => void run(() => collabApi.setMemberRole(m.id, e.target.value as OrgRole))}
                    >
                      <option value="admin">Administrator</option>
                      <option value="member">Mitglied</option>
                    </Select>
                  ) : (
                    <span className={memberRole === 'owner' ? 'gold' : undefined}>{ROLE_LABELS[memberRole]}</span>
                  )}
                </td>
                <td className="org-row-action">
                  {mayRemove(org.role, m, me) && (
                    <a role="button" tabIndex={0} className="collab-link" onClick={() => void remove(m.id, memberName(m))}>
                      Entfernen
                    </a>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      {may(org.role, 'invite') && (
        <Field label="Person einladen" hint="Die Person braucht ein Kestrel-Konto.">
          <div className="collab-inline">
            <TextInput type="email" placeholder={EXAMPLE_EMAIL} value={email} onChange={(e) => setEmail(e.target.value)} />
            <Select aria-label="Rolle der eingeladenen Person" value={role} onChange={(e) => setRole(e.target.value as OrgRole)} className="org-role-select">
              <option value="member">Mitglied</option>
              <option value="admin">Administrator</option>
            </Select>
            <Button variant="primary" disabled={!email.includes('@') || inviting} onClick={() => void invite()}>
              {inviting ? '…' : 'Einladen'}
            </Button>
          </div>
        </Field>
      )}
    </Section>
  );
}

function Rights() {
  return (
    <Section title="Rechte">
      <div className="org-rights">
        <div>
          <h4>Besitzer und Administratoren</h4>
          <p>Laden Personen ein, entfernen sie und vergeben Rollen.</p>
        </div>
        <div>
          <h4>Mandanten</h4>
          <p>Jeder Mandant hat eigene Rechte: Lesen, Bearbeiten oder Verwalten. Wer keinen Zugriff hat, sieht weder Namen noch Depot und erhält keinen Schlüssel.</p>
        </div>
        <div>
          <h4>Notizen</h4>
          <p>Anlagethesen pro Titel sieht die ganze Organisation. Verlässt jemand das Team, wird der Schlüssel erneuert; neue Notizen bleiben für ihn unlesbar.</p>
        </div>
      </div>
    </Section>
  );
}

function Settings({ org, run }: { org: OrganisationRecord; run: Run }) {
  const [name, setName] = useState('');
  async function leave() {
    if (await confirmAction('Organisation verlassen?', 'Sie verlieren den Zugang zu allen Mandanten und Notizen dieser Organisation.', 'Verlassen')) {
      await run(() => collabApi.leaveOrg());
    }
  }
  return (
    <Section title="Einstellungen">
      <div className="org-settings">
        {may(org.role, 'rename') && (
          <Field label="Name der Organisation">
            <div className="collab-inline">
              <TextInput placeholder={org.name} value={name} onChange={(e) => setName(e.target.value)} />
              <Button
                disabled={name.trim() === ''}
                onClick={() => void run(() => collabApi.renameOrg(name.trim())).then((ok) => ok && setName(''))}
              >
                Speichern
              </Button>
            </div>
          </Field>
        )}
        {may(org.role, 'leave') && (
          <div>
            <Button variant="danger" onClick={() => void leave()}>
              Organisation verlassen
            </Button>
          </div>
        )}
        <p className="collab-note">
          Schlüsselversion {org.keyVersion}. Der Server kennt die Mitglieder und ihre Rollen, aber keine Inhalte: Namen der Mandanten, Depots und Notizen werden auf den Geräten verschlüsselt.
        </p>
      </div>
    </Section>
  );
}

export default function OrganisationPage() {
  const state = useOrganisation();
  const { logged, ready, org, me, err } = state;

  /** Clears the error, runs, reloads after success; a failure goes to the error line. */
  const run: Run = async (action) => {
    state.setErr('');
    try {
      await action();
    } catch (e) {
      state.setErr(errorText(e));
      return false;
    }
    await state.reload();
    return true;
  };

  let body;
  if (!logged) body = <MarketDataSignInPrompt />;
  else if (ready === false) body = <ChatSetup onReady={() => state.setReady(true)} />;
  else if (org === undefined) body = err ? <div className="collab-error">{err}</div> : null;
  else if (org === null) body = <CreateOrganisation state={state} />;
  else
    body = (
      <>
        {err && (
          <div className="collab-error org-error" role="alert">
            {err}
          </div>
        )}
        <Members org={org} me={me} run={run} />
        <Rights />
        <ReportSettings />
        <Settings org={org} run={run} />
      </>
    );

  return (
    <div className="collab-page">
      <PageHeader eyebrow="Team" title={org ? <span translate="no">{org.name}</span> : 'Organisation'} actions={<EncryptedMark />} />
      {body}
    </div>
  );
}
