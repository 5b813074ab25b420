// The alert editor dialog: security, condition and mark of a new or an existing alert.
import { useState } from 'react';
import { Button, Field, Modal, Select, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { SecuritySearch } from '../../markets/widgets';
import { alertConditions, isPriceCondition, parseAlertValue, type AlertCondition } from './alerts';
import { useAlertEditor, type AlertDraft } from './editor-store';
import './alerts.css';

export function AlertEditorDialog() {
  const { open, draft, openedAt, close } = useAlertEditor();
  return (
    <Modal open={open} onClose={close} title={draft.id ? 'Alarm bearbeiten' : 'Neuer Preisalarm'} width={480}>
      {open && <AlertForm key={openedAt} draft={draft} close={close} />}
    </Modal>
  );
}

const knownCondition = (c: string | undefined): AlertCondition =>
  alertConditions.find((x) => x.value === c)?.value ?? 'above';

function AlertForm({ draft, close }: { draft: AlertDraft; close: () => void }) {
  const [symbol, setSymbol] = useState(draft.symbol ?? '');
  const [name, setName] = useState(draft.name ?? '');
  const [condition, setCondition] = useState<AlertCondition>(knownCondition(draft.condition));
  const [valueText, setValueText] = useState(draft.value !== undefined ? String(draft.value) : '');
  const value = parseAlertValue(valueText);
  const canSave = symbol !== '' && value !== null;

  const save = () => {
    if (!canSave) return;
    const s = useAppStore.getState();
    s.saveAlert({
      id: draft.id,
      symbol,
      name: name || symbol,
      condition,
      value,
      active: true,
      triggeredAt: undefined,
      triggeredPrice: undefined,
    });
    s.toast('Alarm gespeichert');
    close();
  };

  return (
    <form
      className="alert-form"
      data-editor="alert"
      onSubmit={(e) => {
        e.preventDefault();
        save();
      }}
    >
      <Field label="Titel">
        {symbol ? (
          <div className="alert-form__pick">
            <span>
              {name || symbol} <span className="muted">{symbol}</span>
            </span>
            {!draft.symbol && (
              <Button
                small
                variant="ghost"
                onClick={() => {
                  setSymbol('');
                  setName('');
                }}
              >
                Ändern
              </Button>
            )}
          </div>
        ) : (
          <SecuritySearch
            autoFocus
            onPick={(r) => {
              setSymbol(r.symbol);
              setName(r.name || r.symbol);
            }}
          />
        )}
      </Field>
      <div className="alert-form__row">
        <Field label="Bedingung">
          <Select value={condition} onChange={(e) => setCondition(knownCondition(e.target.value))}>
            {alertConditions.map((c) => (
              <option key={c.value} value={c.value}>
                {c.label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label={isPriceCondition(condition) ? 'Kurs' : 'Prozent'}>
          <TextInput inputMode="decimal" placeholder="0" value={valueText} onChange={(e) => setValueText(e.target.value)} />
        </Field>
      </div>
      <div className="modal-foot alert-form__foot">
        <Button variant="ghost" onClick={close}>
          Abbrechen
        </Button>
        <Button type="submit" variant="primary" disabled={!canSave}>
          Speichern
        </Button>
      </div>
    </form>
  );
}
