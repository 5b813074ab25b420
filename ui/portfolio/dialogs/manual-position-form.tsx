// Records or edits an option on a listed underlying or a private investment valued at a price
// the user enters.
import { useState } from 'react';
import { formatDate, today } from '../../core/format';
import { newId } from '../../core/ids';
import { Button, DateField, Field, Modal, Select, Tabs, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { Position } from '../../core/types';
import { SecuritySearch } from '../../markets/widgets/SecuritySearch';
import type { OptionRight } from '../black-scholes';
import { costBasis, datedEntries } from '../cost-basis';
import {
  CHOOSABLE_CURRENCIES,
  PRIVATE_KINDS,
  newOptionPosition,
  newPrivatePosition,
  plainDecimal,
  readOptionForm,
  readPrivateForm,
} from '../entry-forms';
import { useOpening } from './use-opening';
import './dialogs.css';

type Kind = 'private' | 'option';

export interface ManualPositionFormProps {
  readonly open: boolean;
  readonly onClose: () => void;
  /** The position to edit; absent for a new record. */
  readonly edit?: Position;
}

export function ManualPositionForm(props: ManualPositionFormProps) {
  return <ManualDialog key={`${useOpening(props.open)}:${props.edit?.id ?? ''}`} {...props} />;
}

function ManualDialog({ open, onClose, edit }: ManualPositionFormProps) {
  const addManualPosition = useAppStore((s) => s.addManualPosition);
  const updatePosition = useAppStore((s) => s.updatePosition);
  const toast = useAppStore((s) => s.toast);

  const first = edit ? datedEntries(edit)[0] : undefined;
  const terms = edit?.option;
  const [kind, setKind] = useState<Kind>(edit ? (terms ? 'option' : 'private') : 'private');
  const [currency, setCurrency] = useState(edit?.currency ?? 'CHF');
  // Option fields.
  const [underlying, setUnderlying] = useState(terms?.underlying ?? '');
  const [right, setRight] = useState<OptionRight>(terms?.right ?? 'call');
  const [strike, setStrike] = useState(terms ? plainDecimal(terms.strike) : '');
  const [expiry, setExpiry] = useState(terms?.expiry ?? '');
  const [contracts, setContracts] = useState(edit && terms ? plainDecimal(costBasis(edit).qty) : '1');
  const [premium, setPremium] = useState(edit && terms ? plainDecimal(first?.price ?? 0) : '');
  const [multiplier, setMultiplier] = useState(terms ? plainDecimal(terms.multiplier) : '100');
  // Private fields.
  const [name, setName] = useState(edit && !terms ? edit.name : '');
  const [privateKind, setPrivateKind] = useState(edit && !terms ? edit.type : PRIVATE_KINDS[0]);
  const [date, setDate] = useState(edit && !terms ? (first?.date ?? '') : today());
  const [invested, setInvested] = useState(edit && !terms ? plainDecimal(first?.price ?? 0) : '');
  const [valuation, setValuation] = useState(edit && !terms && edit.manualPrice != null ? plainDecimal(edit.manualPrice) : '');

  const option = kind === 'option' ? readOptionForm({ underlying, currency, right, strike, expiry, contracts, premium, multiplier }) : null;
  const priv = kind === 'private' ? readPrivateForm({ name, kind: privateKind, currency, date, invested, valuation }) : null;
  const valid = kind === 'option' ? option !== null : priv !== null;

  const save = () => {
    if (edit) {
      if (option) updatePosition(edit.id, { option: option.terms });
      else if (priv) updatePosition(edit.id, { name: priv.name, type: priv.kind, currency: priv.currency, manualPrice: priv.valuation });
      else return;
      toast('Gespeichert');
    } else {
      if (option) addManualPosition(newOptionPosition(option, currency, today(), formatDate(option.terms.expiry, 'MMM yy'), newId()));
      else if (priv) addManualPosition(newPrivatePosition(priv, newId()));
      else return;
      toast('Position erfasst');
    }
    onClose();
  };

  const footer = (
    <div className="pf-footer">
      <Button variant="ghost" onClick={onClose}>
        Abbrechen
      </Button>
      <Button variant="primary" disabled={!valid} onClick={save}>
        Speichern
      </Button>
    </div>
  );

  return (
    <Modal open={open} onClose={onClose} title={edit ? 'Position bearbeiten' : 'Option oder private Anlage'} width={560} footer={footer}>
      <form
        className="pf-form"
        onSubmit={(e) => {
          e.preventDefault();
          if (valid) save();
        }}
      >
        {!edit && (
          <Tabs<Kind>
            value={kind}
            onChange={setKind}
            options={[
              { value: 'private', label: 'Private Anlage' },
              { value: 'option', label: 'Option' },
            ]}
          />
        )}
        {kind === 'option' ? (
          <div className="pf-grid">
            <div className="pf-wide">
              {/* Not a <label>: the label would pass its clicks on to the "Ändern" button inside. */}
              <div className="field">
                <span className="eyebrow">Basiswert</span>
                {underlying ? (
                  <div className="pf-chosen">
                    <span translate="no">{underlying}</span>
                    {!edit && (
                      <Button variant="ghost" small onClick={() => setUnderlying('')}>
                        Ändern
                      </Button>
                    )}
                  </div>
                ) : (
                  <SecuritySearch
                    autoFocus
                    onPick={(r) => {
                      setUnderlying(r.symbol);
                      setCurrency(r.currency || 'USD');
                    }}
                  />
                )}
              </div>
            </div>
            <Field label="Art">
              <Select value={right} onChange={(e) => setRight(e.target.value === 'put' ? 'put' : 'call')}>
                <option value="call">Call</option>
                <option value="put">Put</option>
              </Select>
            </Field>
            <Field label="Strike">
              <TextInput inputMode="decimal" value={strike} onChange={(e) => setStrike(e.target.value)} />
            </Field>
            <Field label="Verfall">
              <DateField value={expiry} onChange={setExpiry} />
            </Field>
            <Field label="Kontrakte" hint="Negativ = geschrieben">
              <TextInput inputMode="decimal" value={contracts} readOnly={!!edit} onChange={(e) => setContracts(e.target.value)} />
            </Field>
            <Field label="Prämie je Aktie">
              <TextInput inputMode="decimal" value={premium} readOnly={!!edit} onChange={(e) => setPremium(e.target.value)} />
            </Field>
            <Field label="Multiplikator">
              <TextInput inputMode="decimal" value={multiplier} onChange={(e) => setMultiplier(e.target.value)} />
            </Field>
          </div>
        ) : (
          <div className="pf-grid">
            <div className="pf-wide">
              <Field label="Bezeichnung">
                <TextInput autoFocus placeholder="z.B. Private-Equity-Fonds III" value={name} onChange={(e) => setName(e.target.value)} />
              </Field>
            </div>
            <Field label="Art">
              <Select value={privateKind} onChange={(e) => setPrivateKind(e.target.value)}>
                {PRIVATE_KINDS.map((k) => (
                  <option key={k} value={k}>
                    {k}
                  </option>
                ))}
                {!(PRIVATE_KINDS as readonly string[]).includes(privateKind) && <option value={privateKind}>{privateKind}</option>}
              </Select>
            </Field>
            <Field label="Währung">
              <Select value={currency} onChange={(e) => setCurrency(e.target.value)}>
                {CHOOSABLE_CURRENCIES.map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
                {!(CHOOSABLE_CURRENCIES as readonly string[]).includes(currency) && <option value={currency}>{currency}</option>}
              </Select>
            </Field>
            <Field label="Datum">
              <DateField value={date} readOnly={!!edit} onChange={setDate} />
            </Field>
            <Field label="Investiert">
              <TextInput inputMode="decimal" value={invested} readOnly={!!edit} onChange={(e) => setInvested(e.target.value)} />
            </Field>
            <Field label="Aktuelle Bewertung">
              <TextInput inputMode="decimal" value={valuation} onChange={(e) => setValuation(e.target.value)} />
            </Field>
          </div>
        )}
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
