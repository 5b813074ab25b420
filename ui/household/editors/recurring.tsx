// The standing-order form.
import { useMemo, useState, type FormEvent } from 'react';
import { isDateText } from '../../core/dates';
import { today } from '../../core/format';
import { confirmAction, DateField, Field, Select, Switch, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { Frequency, RecurringEntry, TransactionType } from '../../core/types';
import { frequencies } from '../household-types';
import { nextDateToSave, readAmount } from '../forms';
import { AccountFields, AmountError, BookingTypeTabs, CategoryChips, EditorFoot, FieldGroup, NoAccountYet } from '../views/editor-parts';
import { tr } from '../views/text';
import '../views/household.css';

export default function RecurringEditor({ item, close }: { item?: Partial<RecurringEntry>; close: () => void }) {
  const accounts = useAppStore((s) => s.accounts);
  const currency = useAppStore((s) => s.settings.currency);
  const open = useMemo(() => accounts.filter((a) => !a.archived), [accounts]);
  const editing = !!item?.id;

  const [type, setType] = useState<TransactionType>(
    item?.type === 'income' || item?.type === 'transfer' ? item.type : 'expense',
  );
  const [name, setName] = useState(item?.name ?? '');
  const [amountText, setAmountText] = useState(item?.amount !== undefined ? String(item.amount) : '');
  const [accountId, setAccountId] = useState(item?.accountId ?? open[0]?.id ?? '');
  const [toAccountId, setToAccountId] = useState(item?.toAccountId ?? '');
  const [frequency, setFrequency] = useState<Frequency>(item?.frequency ?? 'monthly');
  const [startDate, setStartDate] = useState(item?.startDate ?? today());
  const [nextDate, setNextDate] = useState(item?.nextDate ?? '');
  const [endDate, setEndDate] = useState(item?.endDate ?? '');
  const [categoryId, setCategoryId] = useState<string | undefined>(item?.categoryId);
  const [active, setActive] = useState(item?.active ?? true);

  if (open.length === 0) return <NoAccountYet />;

  const amount = readAmount(amountText);
  const isTransfer = type === 'transfer';
  const datesValid =
    isDateText(startDate) && (!nextDate || isDateText(nextDate)) && (!endDate || isDateText(endDate));
  const canSave =
    name.trim() !== '' &&
    amount > 0 &&
    !!accountId &&
    datesValid &&
    (!isTransfer || (!!toAccountId && toAccountId !== accountId));

  const save = (e: FormEvent) => {
    e.preventDefault();
    if (!canSave) return;
    useAppStore.getState().saveRecurring({
      ...(editing ? { id: item?.id } : {}),
      name: name.trim(),
      type,
      amount,
      accountId,
      toAccountId: isTransfer ? toAccountId : undefined,
      categoryId: isTransfer ? undefined : categoryId,
      frequency,
      startDate,
      nextDate: editing ? nextDateToSave(nextDate, item?.nextDate, startDate) : startDate,
      endDate: endDate || undefined,
      active: editing ? active : true,
    });
    close();
  };

  const remove = async () => {
    if (!item?.id) return;
    if (!(await confirmAction('Dauerauftrag löschen?', 'Bereits erfasste Buchungen bleiben erhalten.'))) return;
    useAppStore.getState().deleteRecurring(item.id);
    close();
  };

  const interval = (
    <Field label="Intervall">
      <Select value={frequency} onChange={(e) => setFrequency(e.target.value as Frequency)}>
        {frequencies.map((f) => (
          <option key={f.key} value={f.key}>
            {f.label}
          </option>
        ))}
      </Select>
    </Field>
  );

  return (
    <form className="hh-form" onSubmit={save} data-editor="recurring">
      <BookingTypeTabs type={type} setType={setType} clearCategory={() => setCategoryId(undefined)} />
      <div className="hh-row">
        <Field label="Bezeichnung">
          <TextInput autoFocus placeholder="z.B. Miete" value={name} onChange={(e) => setName(e.target.value)} />
        </Field>
        <Field label={tr('Betrag ({0})', currency)}>
          <TextInput
            inputMode="decimal"
            placeholder="0.00"
            value={amountText}
            onChange={(e) => setAmountText(e.target.value)}
          />
          <AmountError text={amountText} />
        </Field>
      </div>
      <AccountFields
        isTransfer={isTransfer}
        accounts={open}
        accountId={accountId}
        toAccountId={toAccountId}
        setAccountId={setAccountId}
        setToAccountId={setToAccountId}
        beside={interval}
      />
      {isTransfer && <div className="hh-row">{interval}</div>}
      <div className="hh-row">
        <Field label="Erste Ausführung" hint="Danach jeweils am gleichen Tag">
          <DateField value={startDate} onChange={setStartDate} required />
        </Field>
        {editing && (
          <Field label="Nächste Ausführung">
            <DateField value={nextDate} onChange={setNextDate} />
          </Field>
        )}
        <Field label="Endet am" hint="optional">
          <DateField value={endDate} onChange={setEndDate} />
        </Field>
      </div>
      {!isTransfer && (
        <FieldGroup label="Kategorie">
          <CategoryChips kind={type} value={categoryId} onChange={setCategoryId} />
        </FieldGroup>
      )}
      {editing && <Switch checked={active} label="Aktiv" onChange={setActive} />}
      <p className="hh-editor-note">Fällige Ausführungen werden automatisch als Buchung erfasst – auch rückwirkend.</p>
      <EditorFoot canSave={canSave} close={close} onDelete={editing ? () => void remove() : undefined} />
    </form>
  );
}
