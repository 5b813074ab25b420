// The dialog that records or edits an asset or a debt.
import { useEffect, useState } from 'react';
import { today } from '../core/format';
import { isDateText } from '../core/dates';
import { Button, DateField, Field, Modal, Select, TextInput } from '../core/kit';
import { useAppStore } from '../core/store';
import type { Asset } from '../core/types';
import { ASSET_KINDS, isDebtKind } from './assets';
import { assetFormValid, readAssetValue } from './net-worth';
import { plainDecimal } from '../portfolio/entry-forms';

export function AssetForm({ open, edit, onClose }: { open: boolean; edit?: Asset; onClose: () => void }) {
  const saveAsset = useAppStore((s) => s.saveAsset);
  const toast = useAppStore((s) => s.toast);
  const [name, setName] = useState('');
  const [kind, setKind] = useState('immobilie');
  const [value, setValue] = useState('');
  const [date, setDate] = useState(today());
  const [note, setNote] = useState('');

  useEffect(() => {
    if (!open) return;
    setName(edit?.name ?? '');
    setKind(edit?.kind ?? 'immobilie');
    setValue(edit ? plainDecimal(edit.value) : '');
    setDate(edit?.date ?? today());
    setNote(edit?.note ?? '');
  }, [open, edit]);

  // A blank date means today; a typed text that is no day keeps the form from saving.
  const valid = assetFormValid(name, value) && (date === '' || isDateText(date));
  const invalidValue = !Number.isFinite(readAssetValue(value)) || readAssetValue(value) < 0;
  const save = () => {
    if (!valid) return;
    const trimmedNote = note.trim();
    saveAsset({
      ...(edit ? { id: edit.id } : {}),
      name: name.trim(),
      kind,
      value: readAssetValue(value),
      date: date || today(),
      note: trimmedNote === '' ? undefined : trimmedNote,
    });
    toast('Gespeichert');
    onClose();
  };

  return (
    <Modal
      open={open}
      onClose={onClose}
      width={500}
      title={edit ? 'Wert bearbeiten' : 'Wert oder Schuld erfassen'}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Abbrechen
          </Button>
          <Button variant="primary" disabled={!valid} onClick={save}>
            Speichern
          </Button>
        </>
      }
    >
      <form
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <Field label="Bezeichnung">
          <TextInput autoFocus value={name} placeholder="z.B. Eigentumswohnung Bern" onChange={(e) => setName(e.target.value)} data-testid="asset-name" />
        </Field>
        <div className="w-form-row">
          <Field label="Art">
            <Select value={kind} onChange={(e) => setKind(e.target.value)} data-testid="asset-kind">
              {ASSET_KINDS.map((k) => (
                <option key={k.kind} value={k.kind}>
                  {k.label}
                </option>
              ))}
            </Select>
          </Field>
          <Field label={isDebtKind(kind) ? 'Offener Betrag' : 'Aktueller Wert'} hint={invalidValue ? 'Bitte eine Zahl eingeben, z.B. 450’000' : undefined}>
            <TextInput inputMode="decimal" value={value} onChange={(e) => setValue(e.target.value)} data-testid="asset-value" />
          </Field>
        </div>
        <Field label="Stand per">
          <DateField value={date} onChange={setDate} />
        </Field>
        <Field label="Notiz">
          <TextInput value={note} placeholder="optional" onChange={(e) => setNote(e.target.value)} />
        </Field>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
