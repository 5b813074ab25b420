// The account form.
import { pluralForm } from '../../core/plural';
import { useState, type FormEvent } from 'react';
import { confirmAction, Field, Select, Switch, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { Account, AccountType } from '../../core/types';
import { bookingsOfAccount, readOpeningBalance } from '../forms';
import { accountTypes } from '../household-types';
import { AmountError, EditorFoot } from '../views/editor-parts';
import { tr } from '../views/text';
import '../views/household.css';

export default function AccountEditor({ item, close }: { item?: Partial<Account>; close: () => void }) {
  const currency = useAppStore((s) => s.settings.currency);
  const editing = !!item?.id;
  const [name, setName] = useState(item?.name ?? '');
  const [type, setType] = useState<AccountType>(item?.type ?? 'checking');
  const [institution, setInstitution] = useState(item?.institution ?? '');
  const [balanceText, setBalanceText] = useState(item?.initialBalance ? String(item.initialBalance) : '');
  const [archived, setArchived] = useState(item?.archived ?? false);

  // A mistyped opening balance blocks saving instead of silently becoming 0.
  const balance = readOpeningBalance(balanceText);
  const canSave = name.trim() !== '' && !Number.isNaN(balance);

  const save = (e: FormEvent) => {
    e.preventDefault();
    if (!canSave) return;
    useAppStore.getState().saveAccount({
      ...(editing ? { id: item?.id } : {}),
      name: name.trim(),
      type,
      institution: institution.trim() || undefined,
      initialBalance: balance,
      archived: editing ? archived : false,
    });
    close();
  };

  const remove = async () => {
    if (!item?.id) return;
    const count = bookingsOfAccount(useAppStore.getState().transactions, item.id);
    const ok = await confirmAction(
      tr('Konto löschen?'),
      tr(
        pluralForm(
          count,
          '„{0}“ und {1} zugehörige Buchung werden endgültig gelöscht. Archivieren behält die Historie.',
          '„{0}“ und {1} zugehörige Buchungen werden endgültig gelöscht. Archivieren behält die Historie.',
        ),
        item.name ?? '',
        count,
      ),
    );
    if (!ok) return;
    useAppStore.getState().deleteAccount(item.id);
    close();
  };

  return (
    <form className="hh-form" onSubmit={save} data-editor="account">
      <Field label="Name">
        <TextInput autoFocus placeholder="z.B. Privatkonto" value={name} onChange={(e) => setName(e.target.value)} />
      </Field>
      <div className="hh-row">
        <Field label="Art">
          <Select value={type} onChange={(e) => setType(e.target.value as AccountType)}>
            {accountTypes.map((t) => (
              <option key={t.type} value={t.type}>
                {t.label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Bank">
          <TextInput placeholder="optional" value={institution} onChange={(e) => setInstitution(e.target.value)} />
        </Field>
      </div>
      <Field label={tr('Anfangssaldo ({0})', currency)} hint="Kontostand vor Ihrer ersten Buchung in Kestrel.">
        <TextInput inputMode="decimal" placeholder="0.00" value={balanceText} onChange={(e) => setBalanceText(e.target.value)} />
        <AmountError text={balanceText} />
      </Field>
      {editing && <Switch checked={archived} label="Archiviert – ausblenden, Historie bleibt" onChange={setArchived} />}
      <EditorFoot
        canSave={canSave}
        close={close}
        deleteLabel="Konto löschen"
        onDelete={editing ? () => void remove() : undefined}
      />
    </form>
  );
}
