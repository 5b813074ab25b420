// One mandate: its figures, then the tabs. Editors change a working copy that is saved as a whole
// against the version it was taken from; a reload never throws an edited copy away.
import { useEffect, useMemo, useState } from 'react';
import { ArrowLeft, Lock, Trash2 } from 'lucide-react';
import { historyFeed } from '../charts/remote-data';
import { marketApi } from '../charts/market-data';
import { formatDate, formatPrice, formatQuantity } from '../core/format';
import { Button, confirmAction, Field, Section, Select, Tabs, TextInput } from '../core/kit';
import { useAppStore } from '../core/store';
import { SecuritySearch } from '../markets/widgets/SecuritySearch';
import { instrumentTypeLabel } from '../markets/market-format';
import { PositionTxForm, type Instrument } from '../portfolio/dialogs/position-tx-form';
import { quotePrice } from '../portfolio/fx';
import { isManualPosition, isOptionPosition } from '../portfolio/position-kinds';
import { portfolioValueSeries } from '../portfolio/value-series';
import { RebalancingView } from '../wealth/rebalancing-view';
import { percent, whole } from '../wealth/numbers';
import type { Member, OrganisationRecord } from './collab-api';
import { memberName } from './chat-text';
import { mandatesOps } from './collab-service';
import { errorText } from './error-text';
import {
  applyTrade,
  isStale,
  MANDATE_CURRENCIES,
  mandateRates,
  mandateReportInput,
  mayChangeRight,
  parseCash,
  PROFILES,
  reconcileWorkingCopy,
  RIGHT_LABELS,
  rowPerformance,
  workingCopyOf,
  type ClientInfo,
  type Mandate,
  type MandateData,
  type MandateValuation,
  type WorkingCopy,
} from './mandates';
import { RightSelect } from './new-mandate-dialog';
import { ClientReportForm } from './report-form';
import { useMandateValuation } from './use-mandate-valuation';

type Tab = 'positions' | 'rebalancing' | 'report' | 'access' | 'master';

const TABS: readonly { value: Tab; label: string }[] = [
  { value: 'positions', label: 'Positionen' },
  { value: 'rebalancing', label: 'Rebalancing' },
  { value: 'report', label: 'Bericht' },
  { value: 'access', label: 'Zugriff' },
  { value: 'master', label: 'Stammdaten' },
];

/** Parts joined by " · ", each its own text so that each is translated on its own. */
export function Joined({ parts }: { parts: readonly string[] }) {
  const shown = parts.filter(Boolean);
  if (shown.length === 0) return <>–</>;
  return (
    <>
      {shown.map((p, i) => (
        <span key={i}>
          {i > 0 && ' · '}
          <span>{p}</span>
        </span>
      ))}
    </>
  );
}

/** A signed percentage with one decimal, in the rising colour from 0 up and the falling colour below. */
export function Performance({ value }: { value: number | undefined }) {
  if (value === undefined || !Number.isFinite(value)) return <span>–</span>;
  return <span className={value >= 0 ? 'md-up' : 'md-down'}>{percent(value, 1, true)}</span>;
}

const newId = () => crypto.randomUUID();

export interface MandateDetailProps {
  readonly mandate: Mandate;
  readonly org: OrganisationRecord;
  readonly me: string;
  readonly onBack: () => void;
  /** Reloads the list; the detail follows the reloaded mandate. */
  readonly reload: () => Promise<void>;
}

export function MandateDetail({ mandate, org, me, onBack, reload }: MandateDetailProps) {
  const toast = useAppStore((s) => s.toast);
  const [tab, setTab] = useState<Tab>('positions');
  const [copy, setCopy] = useState<WorkingCopy>(() => workingCopyOf(mandate));
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const mayEdit = mandate.role !== 'viewer' && !mandate.error;
  const data = copy.data;
  const valuation = useMandateValuation(data, `md:${mandate.id}`);
  /** The version at which the user chose to keep editing; the notice returns when another one arrives. */
  const [keptAt, setKeptAt] = useState<number | null>(null);
  const stale = isStale(copy, mandate) && keptAt !== mandate.version;

  useEffect(() => setCopy((c) => reconcileWorkingCopy(c, mandate)), [mandate]);

  const edit = (next: MandateData) => setCopy((c) => ({ ...c, data: next, edited: true }));
  const editClient = (patch: Partial<ClientInfo>) => edit({ ...data, client: { ...data.client, ...patch } });

  const save = async () => {
    setSaving(true);
    setError('');
    try {
      await mandatesOps.updateMandate(mandate, data.client.name.trim() || mandate.name, data, copy.baseVersion);
      setCopy((c) => ({ ...c, edited: false }));
      await reload();
      toast('Gespeichert');
    } catch (e) {
      setError(errorText(e));
      // A refusal usually means someone else saved first: fetch their version; the edited copy stays.
      await reload().catch(() => undefined);
    } finally {
      setSaving(false);
    }
  };

  const c = data.client;

  return (
    <div className="md-detail" data-testid="mandate-detail">
      <button type="button" className="link-button md-back" onClick={onBack}>
        <ArrowLeft size={13} aria-hidden /> <span>Alle Mandanten</span>
      </button>
      <div className="md-head">
        <div>
          <div className="md-eyebrow">
            <Joined parts={[c.number, c.profile, `Referenzwährung ${c.currency}`, RIGHT_LABELS[mandate.role]]} />
          </div>
          <h1 className="md-title" translate="no">
            {c.name.trim() || mandate.name}
          </h1>
          <div className="md-total">
            <span data-testid="mandate-total">{whole(valuation.total)}</span> <span>{c.currency}</span> <Performance value={valuation.performance} />
          </div>
        </div>
        <span className="collab-lock">
          <Lock size={13} />
          <span>Nur für Personen mit Zugriff entschlüsselbar</span>
        </span>
      </div>
      <Tabs<Tab> value={tab} onChange={setTab} options={TABS} />
      {error && (
        <div className="collab-error" role="alert" data-testid="mandate-error">
          {error}
        </div>
      )}
      {stale && (
        <div className="md-stale" role="status" data-testid="mandate-stale">
          <span>Das Mandat wurde inzwischen geändert. Ihre Änderungen sind noch nicht gespeichert.</span>
          <Button small variant="ghost" onClick={() => setCopy(workingCopyOf(mandate))}>
            Neu laden
          </Button>
          <Button small variant="ghost" onClick={() => setKeptAt(mandate.version)}>
            Weiter bearbeiten
          </Button>
        </div>
      )}
      <div className="md-tab">
        {tab === 'positions' && <PositionsTab data={data} valuation={valuation} mayEdit={mayEdit} onEdit={edit} />}
        {tab === 'rebalancing' && (
          <Section title="Zielgewichte und Vorschläge">
            <RebalancingView
              rows={valuation.rows.map((r) => ({
                key: r.position.id,
                symbol: r.position.symbol,
                name: r.position.name,
                value: r.value ?? 0,
                price: r.price,
                rate: r.rate,
                fractional: /crypto/i.test(r.position.type) || /crypto/i.test(r.position.symbol) || /\.cc$/i.test(r.position.symbol),
              }))}
              cash={data.cash}
              currency={c.currency}
              targets={data.targets}
              onTargets={(targets) => edit({ ...data, targets })}
              readOnly={!mayEdit}
            />
          </Section>
        )}
        {tab === 'report' && <ReportTab mandate={mandate} data={data} valuation={valuation} org={org} onError={setError} />}
        {tab === 'access' && <AccessTab mandate={mandate} org={org} me={me} reload={reload} onError={setError} />}
        {tab === 'master' && <MasterTab mandate={mandate} client={c} mayEdit={mayEdit} onClient={editClient} onDeleted={onBack} reload={reload} />}
      </div>
      {copy.edited && mayEdit && (
        <div className="md-savebar" data-testid="mandate-savebar">
          <span>Ungespeicherte Änderungen – sie werden verschlüsselt gespeichert.</span>
          <Button variant="ghost" onClick={() => setCopy(workingCopyOf(mandate))}>
            Verwerfen
          </Button>
          <Button variant="primary" disabled={saving} onClick={() => void save()}>
            {saving ? '…' : 'Speichern'}
          </Button>
        </div>
      )}
    </div>
  );
}

function PositionsTab({ data, valuation, mayEdit, onEdit }: { data: MandateData; valuation: MandateValuation; mayEdit: boolean; onEdit: (d: MandateData) => void }) {
  const R = data.client.currency;
  const [dialog, setDialog] = useState<{ open: boolean; instrument: Instrument; price?: number }>({ open: false, instrument: { symbol: '', name: '', type: '', currency: 'CHF' } });
  const [cashText, setCashText] = useState(() => String(Math.round(data.cash)));
  useEffect(() => {
    if (parseCash(cashText) !== data.cash) setCashText(String(Math.round(data.cash)));
    // Only a change of the cash from elsewhere (a trade, a reload) rewrites the field, never typing.
  }, [data.cash]);

  const pick = async (instrument: Instrument) => {
    let price: number | undefined;
    try {
      price = quotePrice((await marketApi.quotes([instrument.symbol]))[0]);
    } catch {
      price = undefined;
    }
    setDialog({ open: true, instrument, price });
  };
  const rateFor = (currency: string) => (currency === R ? 1 : valuation.rows.find((r) => r.position.currency === currency && r.rate !== undefined)?.rate);
  const remove = async (id: string, name: string) => {
    if (await confirmAction('Position entfernen?', `${name} wird aus dem Mandat entfernt.`, 'Entfernen')) onEdit({ ...data, positions: data.positions.filter((p) => p.id !== id) });
  };
  const share = (v: number | undefined) => (v !== undefined && valuation.total !== 0 ? percent(v / valuation.total, 1) : '–');

  return (
    <>
      {mayEdit && (
        <div className="md-edit-row">
          <div className="pf-search md-search">
            <SecuritySearch
              placeholder="Titel suchen, um Kauf oder Verkauf zu erfassen"
              onPick={(r) => void pick({ symbol: r.symbol, name: r.name || r.symbol, type: r.type, currency: r.currency || 'CHF' })}
            />
          </div>
          <Field label={`Liquidität (${R})`}>
            <TextInput
              inputMode="decimal"
              data-testid="mandate-cash"
              value={cashText}
              onChange={(e) => {
                setCashText(e.target.value);
                onEdit({ ...data, cash: parseCash(e.target.value) });
              }}
            />
          </Field>
        </div>
      )}
      <Section title="Positionen">
        {valuation.rows.length === 0 ? (
          <div className="md-empty">
            <strong>Noch keine Positionen</strong>
            <p>{mayEdit ? 'Suchen Sie oben einen Titel und erfassen Sie Käufe. Die Liquidität wird automatisch angepasst.' : 'In diesem Mandat sind noch keine Positionen erfasst.'}</p>
          </div>
        ) : null}
        <table className="org-members md-table" data-testid="mandate-positions">
          <thead>
            <tr>
              <th>TITEL</th>
              <th className="num">ANZAHL</th>
              <th className="num">Ø EINSTAND</th>
              <th className="num">KURS</th>
              <th className="num">{`WERT ${R}`}</th>
              <th className="num">ANTEIL</th>
              <th className="num">PLUS / MINUS</th>
              {mayEdit && <th aria-label="Aktion" />}
            </tr>
          </thead>
          <tbody>
            {valuation.rows.map((r) => (
              <tr key={r.position.id}>
                <td>
                  <div translate="no">{r.position.name}</div>
                  <div className="md-sub">
                    <Joined parts={[r.position.symbol, instrumentTypeLabel(r.position.type), r.position.currency]} />
                  </div>
                </td>
                <td className="num">{formatQuantity(r.qty)}</td>
                <td className="num">{formatPrice(r.avg)}</td>
                <td className="num">{formatPrice(r.price)}</td>
                <td className="num">{whole(r.value)}</td>
                <td className="num">{share(r.value)}</td>
                <td className="num">
                  <Performance value={rowPerformance(r)} />
                </td>
                {mayEdit && (
                  <td className="num">
                    <button type="button" className="icon-button" aria-label="Position entfernen" title="Position entfernen" onClick={() => void remove(r.position.id, r.position.name)}>
                      <Trash2 size={14} />
                    </button>
                  </td>
                )}
              </tr>
            ))}
            <tr>
              <td>Liquidität</td>
              <td colSpan={3} />
              <td className="num">{whole(data.cash)}</td>
              <td className="num">{share(data.cash)}</td>
              <td colSpan={mayEdit ? 2 : 1} />
            </tr>
            <tr className="md-total-row">
              <td>Total</td>
              <td colSpan={3} />
              <td className="num">{whole(valuation.total)}</td>
              <td />
              <td className="num">
                <Performance value={valuation.performance} />
              </td>
              {mayEdit && <td />}
            </tr>
          </tbody>
        </table>
      </Section>
      <PositionTxForm
        open={dialog.open}
        onClose={() => setDialog((d) => ({ ...d, open: false }))}
        {...dialog.instrument}
        price={dialog.price}
        onSave={(instrument, entry) => onEdit(applyTrade(data, instrument, entry, rateFor(instrument.currency), newId))}
      />
    </>
  );
}

function ReportTab({ mandate, data, valuation, org, onError }: { mandate: Mandate; data: MandateData; valuation: MandateValuation; org: OrganisationRecord; onError: (e: string) => void }) {
  const settings = useAppStore((s) => s.settings);
  const go = useAppStore((s) => s.go);
  const symbols = useMemo(
    () => [...new Set(data.positions.filter((p) => !isOptionPosition(p) && !isManualPosition(p)).map((p) => p.symbol))],
    [data.positions],
  );
  const history = historyFeed(symbols, '1y', `mh:${mandate.id}`);
  const rates = useMemo(() => mandateRates(valuation.rows), [valuation.rows]);
  const series = useMemo(
    () =>
      history.data
        ? portfolioValueSeries(
            data.positions.filter((p) => !isOptionPosition(p) && rates.has(p.currency)),
            rates,
            history.data,
          ).map((c) => ({ t: c.t, v: c.c }))
        : [],
    [data.positions, rates, history.data],
  );
  const firm = settings.reportFirm?.trim() || org.name;
  return (
    <ClientReportForm
      firm={firm}
      hasLogo={Boolean(settings.reportLogo)}
      onError={onError}
      onChangeSettings={() => go('org')}
      makeInput={(title, commentary) =>
        mandateReportInput(mandate, data, valuation, { name: firm, ...(settings.reportLogo ? { logo: settings.reportLogo } : {}) }, { title, commentary, series, date: new Date() })
      }
    />
  );
}

function AccessTab({ mandate, org, me, reload, onError }: { mandate: Mandate; org: OrganisationRecord; me: string; reload: () => Promise<void>; onError: (e: string) => void }) {
  const [busy, setBusy] = useState(false);
  const change = async (m: Member, right: string) => {
    const name = memberName(m);
    if (right === 'none' && !(await confirmAction('Zugriff entziehen?', `${name} sieht dieses Mandat nicht mehr. Das Mandat wird mit einem neuen Schlüssel verschlüsselt.`, 'Entziehen'))) return;
    setBusy(true);
    onError('');
    try {
      if (right === 'none') await mandatesOps.rekeyMandate(mandate, org, m.id);
      else await mandatesOps.grantMandateAccess(mandate, org, m.id, right as 'viewer' | 'editor' | 'manager');
      await reload();
    } catch (e) {
      onError(errorText(e));
      await reload().catch(() => undefined);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Section title="Wer sieht dieses Depot?">
      <table className="org-members" data-testid="mandate-access">
        <thead>
          <tr>
            <th>NAME</th>
            <th>E-MAIL</th>
            <th>RECHT</th>
          </tr>
        </thead>
        <tbody>
          {org.members.map((m) => {
            const right = mandate.access.find((a) => a.userId === m.id)?.role ?? 'none';
            const self = m.id === me;
            return (
              <tr key={m.id}>
                <td translate="no">{self ? `${m.displayName || m.email} (Sie)` : m.displayName || '–'}</td>
                <td translate="no">{m.email}</td>
                <td>
                  {mayChangeRight(mandate, m, me) ? (
                    <RightSelect label={`Recht für ${memberName(m)}`} value={right} disabled={busy} onChange={(r) => void change(m, r)} />
                  ) : (
                    <span className={right === 'manager' ? 'gold' : undefined}>{RIGHT_LABELS[right]}</span>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <ul className="md-rights">
        <li>
          <strong>Lesen</strong> – sieht Depot, Rebalancing und erstellt Berichte.
        </li>
        <li>
          <strong>Bearbeiten</strong> – erfasst Transaktionen, Liquidität und Zielgewichte.
        </li>
        <li>
          <strong>Verwalten</strong> – vergibt und entzieht Zugriffe, löscht das Mandat.
        </li>
      </ul>
      <p className="collab-note" data-testid="mandate-key-note">
        {`Jedes Mandat hat einen eigenen Schlüssel, der nur für Personen mit Zugriff verschlüsselt wird. Beim Entzug entsteht ein neuer Schlüssel. Schlüsselversion ${mandate.keyVersion} · zuletzt geändert ${formatDate(mandate.updatedAt, 'd. MMM yyyy, HH:mm')}.`}
      </p>
    </Section>
  );
}

function MasterTab({
  mandate,
  client,
  mayEdit,
  onClient,
  onDeleted,
  reload,
}: {
  mandate: Mandate;
  client: ClientInfo;
  mayEdit: boolean;
  onClient: (patch: Partial<ClientInfo>) => void;
  onDeleted: () => void;
  reload: () => Promise<void>;
}) {
  const remove = async () => {
    const name = client.name.trim() || mandate.name;
    if (!(await confirmAction('Mandat löschen?', `${name} wird für alle Personen endgültig gelöscht. Das lässt sich nicht rückgängig machen.`, 'Löschen'))) return;
    try {
      await mandatesOps.deleteMandate(mandate.id);
      await reload();
    } catch {
      // The list shows what holds after the reload; the view returns to it all the same.
    }
    onDeleted();
  };
  return (
    <Section title="Stammdaten">
      <div className="md-master">
        <Field label="Name">
          <TextInput value={client.name} disabled={!mayEdit} onChange={(e) => onClient({ name: e.target.value })} />
        </Field>
        <Field label="Kundennummer">
          <TextInput value={client.number} disabled={!mayEdit} onChange={(e) => onClient({ number: e.target.value })} />
        </Field>
        <Field label="Betreuung">
          <TextInput value={client.advisor} disabled={!mayEdit} onChange={(e) => onClient({ advisor: e.target.value })} />
        </Field>
        <Field label="Risikoprofil">
          <Select value={client.profile} disabled={!mayEdit} onChange={(e) => onClient({ profile: e.target.value })}>
            {PROFILES.map((p) => (
              <option key={p}>{p}</option>
            ))}
          </Select>
        </Field>
        <Field label="Referenzwährung">
          <Select value={client.currency} disabled={!mayEdit} onChange={(e) => onClient({ currency: e.target.value })}>
            {MANDATE_CURRENCIES.map((c) => (
              <option key={c}>{c}</option>
            ))}
          </Select>
        </Field>
        <Field label="Interne Notizen">
          <textarea className="input" rows={5} value={client.notes} disabled={!mayEdit} placeholder="Anlageziele, Restriktionen, Gesprächsnotizen" onChange={(e) => onClient({ notes: e.target.value })} />
        </Field>
      </div>
      {mandate.role === 'manager' && (
        <Button variant="danger" onClick={() => void remove()}>
          Mandat löschen
        </Button>
      )}
    </Section>
  );
}
