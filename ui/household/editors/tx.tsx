// The booking form: income, expense or transfer.
import { useMemo, useState, type FormEvent } from 'react';
import { isDateText } from '../../core/dates';
import { today } from '../../core/format';
import { confirmAction, DateField, Field, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { Transaction, TransactionType } from '../../core/types';
import { defaultBookingDate, readAmount, toCents } from '../forms';
import { AccountFields, AmountError, BookingTypeTabs, CategoryChips, EditorFoot, FieldGroup, NoAccountYet } from '../views/editor-parts';
import '../views/household.css';

export default function TxEditor({ item, close }: { item?: Partial<Transaction>; close: () => void }) {
  const accounts = useAppStore((s) => s.accounts);
  const currency = useAppStore((s) => s.settings.currency);
  const month = useAppStore((s) => s.month);
  const open = useMemo(() => accounts.filter((a) => !a.archived), [accounts]);
  const editing = !!item?.id;

  const [type, setType] = useState<TransactionType>(
    item?.type === 'income' || item?.type === 'transfer' ? item.type : 'expense',
  );
  const [amountText, setAmountText] = useState(item?.amount !== undefined ? String(item.amount) : '');
  const [date, setDate] = useState(item?.date ?? defaultBookingDate(month, today()));
  const [accountId, setAccountId] = useState(item?.accountId ?? open[0]?.id ?? '');
  const [toAccountId, setToAccountId] = useState(item?.toAccountId ?? '');
  const [categoryId, setCategoryId] = useState<string | undefined>(item?.categoryId);
  const [payee, setPayee] = useState(item?.payee ?? '');
  const [note, setNote] = useState(item?.note ?? '');

  if (open.length === 0) return <NoAccountYet />;

  const amount = readAmount(amountText);
  const isTransfer = type === 'transfer';
  const canSave =
    amount > 0 && !!accountId && isDateText(date) && (!isTransfer || (!!toAccountId && toAccountId !== accountId));

  const save = (e: FormEvent) => {
    e.preventDefault();
    if (!canSave) return;
    const { saveTransaction, toast } = useAppStore.getState();
    saveTransaction({
      ...(editing ? { id: item?.id } : {}),
      type,
      amount: toCents(amount),
      date,
      accountId,
      toAccountId: isTransfer ? toAccountId : undefined,
      categoryId: isTransfer ? undefined : categoryId,
      payee: payee.trim() || undefined,
      note: note.trim() || undefined,
      recurringId: item?.recurringId,
    });
    toast(editing ? 'Buchung gespeichert' : 'Buchung erfasst');
    close();
  };

  const remove = async () => {
    if (!item?.id) return;
    if (!(await confirmAction('Buchung löschen?', 'Diese Buchung wird endgültig entfernt.'))) return;
    useAppStore.getState().deleteTransaction(item.id);
    close();
  };

  const dateField = (
    <Field label="Datum">
      <DateField value={date} onChange={setDate} required />
    </Field>
  );

  return (
    <form className="hh-form" onSubmit={save} data-editor="tx">
      <BookingTypeTabs type={type} setType={setType} clearCategory={() => setCategoryId(undefined)} />
      <Field label={<span translate="no">{currency}</span>}>
        <TextInput
          className="hh-amount-input"
          inputMode="decimal"
          autoFocus
          placeholder="0.00"
          value={amountText}
          onChange={(e) => setAmountText(e.target.value)}
          aria-label="Betrag"
        />
        <AmountError text={amountText} />
      </Field>
      <AccountFields
        isTransfer={isTransfer}
        accounts={open}
        accountId={accountId}
        toAccountId={toAccountId}
        setAccountId={setAccountId}
        setToAccountId={setToAccountId}
        beside={dateField}
      />
      {isTransfer && dateField}
      {!isTransfer && (
        <FieldGroup label="Kategorie">
          <CategoryChips kind={type} value={categoryId} onChange={setCategoryId} />
        </FieldGroup>
      )}
      <div className="hh-row">
        <Field label="Beschreibung">
          <TextInput
            value={payee}
            placeholder={type === 'income' ? 'z.B. Lohn November' : 'z.B. Migros'}
            onChange={(e) => setPayee(e.target.value)}
          />
        </Field>
        <Field label="Notiz">
          <TextInput value={note} placeholder="optional" onChange={(e) => setNote(e.target.value)} />
        </Field>
      </div>
      <EditorFoot canSave={canSave} close={close} onDelete={editing ? () => void remove() : undefined} />
    </form>
  );
}
