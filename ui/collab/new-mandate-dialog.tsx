// "Neuer Mandant": master data and who in the team gets which right. The creator is always a manager.
import { useState } from 'react';
import { Button, Field, Modal, Select, TextInput } from '../core/kit';
import type { MandateAccess, MandateRole, OrganisationRecord } from './collab-api';
import { memberName } from './chat-text';
import { mandatesOps } from './collab-service';
import { MANDATE_CURRENCIES, newMandateData, PROFILES, RIGHT_LABELS, type MandateRight } from './mandates';
import { useAction } from './use-action';

const RIGHTS: readonly MandateRight[] = ['none', 'viewer', 'editor', 'manager'];

export function RightSelect({ value, onChange, label, disabled }: { value: MandateRight; onChange: (r: MandateRight) => void; label: string; disabled?: boolean }) {
  return (
    <Select aria-label={label} value={value} disabled={disabled} onChange={(e) => onChange(e.target.value as MandateRight)} className="org-role-select">
      {RIGHTS.map((r) => (
        <option key={r} value={r}>
          {RIGHT_LABELS[r]}
        </option>
      ))}
    </Select>
  );
}

export function NewMandateDialog({ open, org, me, onClose, onCreated }: { open: boolean; org: OrganisationRecord; me: string; onClose: () => void; onCreated: (id: string) => void }) {
  const [name, setName] = useState('');
  const [number, setNumber] = useState('');
  const [advisor, setAdvisor] = useState('');
  const [profile, setProfile] = useState('Ausgewogen');
  const [currency, setCurrency] = useState('CHF');
  const [rights, setRights] = useState<Record<string, MandateRight>>({});
  const action = useAction();
  const others = org.members.filter((m) => m.id !== me);

  const create = async () => {
    const trimmed = name.trim();
    let id = '';
    const access: MandateAccess[] = [
      { userId: me, role: 'manager' },
      ...others.filter((m) => (rights[m.id] ?? 'none') !== 'none').map((m) => ({ userId: m.id, role: rights[m.id] as MandateRole })),
    ];
    const ok = await action.run(async () => {
      id = await mandatesOps.createMandate(org, trimmed, newMandateData({ name: trimmed, number: number.trim(), advisor: advisor.trim(), profile, currency }), access);
    });
    if (ok) onCreated(id);
  };

  const footer = (
    <div className="pf-footer">
      <Button variant="ghost" onClick={onClose}>
        Abbrechen
      </Button>
      <Button variant="primary" disabled={name.trim() === '' || action.busy} onClick={() => void create()}>
        {action.busy ? '…' : 'Erstellen'}
      </Button>
    </div>
  );

  return (
    <Modal open={open} onClose={onClose} title="Neuer Mandant" width={560} footer={footer}>
      <div className="collab-dialog" data-testid="new-mandate">
        <Field label="Name">
          <TextInput value={name} placeholder="z.B. Familie Muster oder Muster Holding AG" onChange={(e) => setName(e.target.value)} />
        </Field>
        <Field label="Kundennummer">
          <TextInput value={number} onChange={(e) => setNumber(e.target.value)} />
        </Field>
        <Field label="Betreuung">
          <TextInput value={advisor} onChange={(e) => setAdvisor(e.target.value)} />
        </Field>
        <Field label="Risikoprofil">
          <Select value={profile} onChange={(e) => setProfile(e.target.value)}>
            {PROFILES.map((p) => (
              <option key={p}>{p}</option>
            ))}
          </Select>
        </Field>
        <Field label="Referenzwährung">
          <Select value={currency} onChange={(e) => setCurrency(e.target.value)}>
            {MANDATE_CURRENCIES.map((c) => (
              <option key={c}>{c}</option>
            ))}
          </Select>
        </Field>
        {others.length > 0 && (
          <Field label="Zugriff im Team">
            <ul className="collab-people">
              {others.map((m) => (
                <li key={m.id}>
                  <span className="collab-person">
                    <span translate="no">{memberName(m)}</span>
                    <span className="muted" translate="no">
                      {m.email}
                    </span>
                  </span>
                  <RightSelect
                    label={`Recht für ${memberName(m)}`}
                    value={rights[m.id] ?? 'none'}
                    disabled={!m.publicKey}
                    onChange={(r) => setRights((all) => ({ ...all, [m.id]: r }))}
                  />
                </li>
              ))}
            </ul>
            <p className="collab-note">Sie selbst erhalten das Recht «Verwalten». Zugriffe lassen sich später jederzeit ändern.</p>
          </Field>
        )}
        {action.error && <div className="collab-error">{action.error}</div>}
      </div>
    </Modal>
  );
}
