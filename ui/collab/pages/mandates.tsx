// "Mandanten" in Portfolio (business edition): client portfolios of the organisation, each sealed
// under its own key and shared with chosen colleagues.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { Button, EmptyState, TextInput } from '../../core/kit';
import { whole } from '../../wealth/numbers';
import type { OrganisationRecord } from '../collab-api';
import { memberName } from '../chat-text';
import { mandatesOps } from '../collab-service';
import { errorText } from '../error-text';
import { Joined, MandateDetail, Performance } from '../mandate-detail';
import { filterMandates, RIGHT_LABELS, type Mandate } from '../mandates';
import { NewMandateDialog } from '../new-mandate-dialog';
import { OrganisationFrame } from '../organisation-frame';
import { useMandateValuation } from '../use-mandate-valuation';
import { useOrganisation } from '../use-organisation';
import '../collab.css';
import '../mandates.css';

function accessNames(m: Mandate, org: OrganisationRecord, me: string): string {
  return m.access
    .map((a) => {
      if (a.userId === me) return 'Sie';
      const member = org.members.find((x) => x.id === a.userId);
      return member ? memberName(member) : 'Ehemaliges Mitglied';
    })
    .join(', ');
}

function MandateRow({ mandate, org, me, onOpen }: { mandate: Mandate; org: OrganisationRecord; me: string; onOpen: () => void }) {
  const valuation = useMandateValuation(mandate.data, `mq:${mandate.id}`);
  const c = mandate.data.client;
  return (
    <tr className="md-row" tabIndex={0} onClick={onOpen} onKeyDown={(e) => e.key === 'Enter' && onOpen()} data-testid="mandate-row">
      <td>
        <div translate="no">{mandate.name}</div>
        <div className="md-sub">
          <Joined parts={[c.number, c.advisor ? `Betreuung ${c.advisor}` : '']} />
        </div>
      </td>
      <td>{c.profile || '–'}</td>
      <td className="num">{mandate.error ? '–' : `${whole(valuation.total)} ${c.currency}`}</td>
      <td className="num">{mandate.error ? '–' : <Performance value={valuation.performance} />}</td>
      <td translate="no">{accessNames(mandate, org, me)}</td>
      <td className={mandate.role === 'manager' ? 'gold' : undefined}>{RIGHT_LABELS[mandate.role]}</td>
    </tr>
  );
}

function Mandates({ org, me, onOpenChange }: { org: OrganisationRecord; me: string; onOpenChange: (open: boolean) => void }) {
  const [mandates, setMandates] = useState<Mandate[] | null>(null);
  const [err, setErr] = useState('');
  const [search, setSearch] = useState('');
  const [openId, setOpenId] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);

  const reload = useCallback(async () => {
    try {
      setMandates(await mandatesOps.listMandates(org));
      setErr('');
    } catch (e) {
      setErr(errorText(e));
    }
  }, [org]);
  useEffect(() => void reload(), [reload]);

  const open = (id: string | null) => {
    setOpenId(id);
    onOpenChange(id !== null);
  };
  const shown = useMemo(() => filterMandates(mandates ?? [], search), [mandates, search]);
  const current = openId ? mandates?.find((m) => m.id === openId) : undefined;

  if (current)
    return <MandateDetail key={current.id} mandate={current} org={org} me={me} onBack={() => open(null)} reload={reload} />;

  // Mounted only while open, so every new mandate starts from empty fields.
  const dialog = creating && (
    <NewMandateDialog
      open
      org={org}
      me={me}
      onClose={() => setCreating(false)}
      onCreated={(id) => {
        setCreating(false);
        void reload().then(() => open(id));
      }}
    />
  );

  return (
    <>
      <div className="md-actions">
        <Button variant="primary" onClick={() => setCreating(true)}>
          Neuer Mandant
        </Button>
      </div>
      {err && (
        <div className="collab-error" role="alert">
          {err}
        </div>
      )}
      {mandates && mandates.length === 0 ? (
        <EmptyState
          title="Noch keine Mandanten"
          body="Erfassen Sie Kundendepots, legen Sie fest, wer im Team sie sieht, und erstellen Sie Berichte mit Ihrem Logo."
          action={
            <Button variant="primary" onClick={() => setCreating(true)}>
              Ersten Mandanten erfassen
            </Button>
          }
        />
      ) : (
        mandates && (
          <>
            <TextInput className="md-search-list" value={search} placeholder="Name, Kundennummer oder Betreuung suchen" aria-label="Name, Kundennummer oder Betreuung suchen" onChange={(e) => setSearch(e.target.value)} />
            <table className="org-members md-table" data-testid="mandate-list">
              <thead>
                <tr>
                  <th>MANDANT</th>
                  <th>PROFIL</th>
                  <th className="num">VERMÖGEN</th>
                  <th className="num">PLUS / MINUS</th>
                  <th>ZUGRIFF</th>
                  <th>IHR RECHT</th>
                </tr>
              </thead>
              <tbody>
                {shown.map((m) => (
                  <MandateRow key={m.id} mandate={m} org={org} me={me} onOpen={() => open(m.id)} />
                ))}
              </tbody>
            </table>
            <p className="collab-note">Sie sehen nur Mandate, für die Sie Zugriff haben. Namen, Positionen und Zielgewichte sind Ende-zu-Ende verschlüsselt.</p>
          </>
        )
      )}
      {dialog}
    </>
  );
}

export default function MandatesPage() {
  const state = useOrganisation();
  const [detail, setDetail] = useState(false);
  return (
    <OrganisationFrame eyebrow="Portfolio" title="Mandanten" state={state} hideHeader={detail}>
      {(org) => <Mandates org={org} me={state.me} onOpenChange={setDetail} />}
    </OrganisationFrame>
  );
}
