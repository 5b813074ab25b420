// The account form.
import { pluralForm } from '../../core/plural';
import { useState, type FormEvent } from 'react';
import { Button, confirmAction, Field, Select, Switch, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { Account, AccountType } from '../../core/types';
import { bookingsOfAccount, readOpeningBalance } from '../forms';
import { accountTypes } from '../household-types';
import { AmountError, EditorFoot } from '../views/editor-parts';
import { useStatementImport } from '../views/statement-import-state';
import { tr } from '../views/text';
import '../views/household.css';

export default function AccountEditor({ item, close }: { item?: Partial<Account>; close: () => void }) {
  const currency = useAppStore((s) => s.settings.currency);
  const editing = !!item?.id;
  const [name, setName] = useState(item?.name ?? '');
  const [type, setType] = useState<AccountType>(item?.type ?? 'checking');
  const [institution, setInstitution] = useState(item?.institution ?? '');
  const [iban, setIban] = useState(item?.iban ?? '');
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
      iban: iban.replace(/\s+/g, '').toUpperCase() || undefined,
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
      <Field label="IBAN" hint="Damit Kontoauszüge ihr Konto finden.">
        <TextInput placeholder="optional" value={iban} onChange={(e) => setIban(e.target.value)} translate="no" />
      </Field>
      <Field label={tr('Anfangssaldo ({0})', currency)} hint="Kontostand vor Ihrer ersten Buchung in Kestrel.">
        <TextInput inputMode="decimal" placeholder="0.00" value={balanceText} onChange={(e) => setBalanceText(e.target.value)} />
        <AmountError text={balanceText} />
      </Field>
      {editing && <Switch checked={archived} label="Archiviert – ausblenden, Historie bleibt" onChange={setArchived} />}
      {editing && !item?.archived && (
        <div>
          <Button
            variant="ghost"
            onClick={() => {
              close();
              useStatementImport.getState().show(item?.id);
            }}
          >
            Kontoauszug importieren
          </Button>
        </div>
      )}
      <EditorFoot
        canSave={canSave}
        close={close}
        deleteLabel="Konto löschen"
        onDelete={editing ? () => void remove() : undefined}
      />
    </form>
  );
}
