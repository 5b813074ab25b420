// Pieces the household's editor forms share: category chips, the footer, the amount rule.
import type { ReactNode } from 'react';
import { Button, Field, Select, Tabs } from '../../core/kit';
import { parseAmountInput } from '../../core/format';
import { useAppStore } from '../../core/store';
import type { Account, Category, TransactionType } from '../../core/types';
import { transactionTypes } from '../household-types';
import { HouseholdIcon } from './icons';

/** All categories of a kind as round chips; clicking the chosen chip again clears the choice. */
export function CategoryChips({
  kind,
  value,
  onChange,
}: {
  readonly kind: string;
  readonly value: string | undefined;
  readonly onChange: (id: string | undefined) => void;
}) {
  const categories = useAppStore((s) => s.categories);
  const list = categories.filter((c: Category) => c.kind === kind);
  return (
    <div className="hh-chips" role="group">
      {list.map((c) => (
        <button
          key={c.id}
          type="button"
          className={`hh-chip${c.id === value ? ' active' : ''}`}
          aria-pressed={c.id === value}
          onClick={() => onChange(c.id === value ? undefined : c.id)}
        >
          <HouseholdIcon name={c.icon} size={20} />
          <span translate="no">{c.name}</span>
        </button>
      ))}
    </div>
  );
}

/** A labelled block of buttons; not a <label>, which would forward clicks on its text to the first button. */
export function FieldGroup({ label, hint, children }: { readonly label: ReactNode; readonly hint?: ReactNode; readonly children?: ReactNode }) {
  return (
    <div className="field" role="group">
      <span className="eyebrow">{label}</span>
      {children}
      {hint && <span className="field-hint">{hint}</span>}
    </div>
  );
}

/** "Löschen" on the left when editing, then "Abbrechen" and "Speichern". */
export function EditorFoot({
  onDelete,
  deleteLabel = 'Löschen',
  canSave,
  close,
}: {
  readonly onDelete?: () => void;
  readonly deleteLabel?: string;
  readonly canSave: boolean;
  readonly close: () => void;
}) {
  return (
    <div className="modal-foot hh-editor-foot">
      {onDelete && (
        <Button variant="danger" onClick={onDelete}>
          {deleteLabel}
        </Button>
      )}
      <span className="spacer" />
      <Button variant="ghost" onClick={close}>
        Abbrechen
      </Button>
      <Button variant="primary" type="submit" disabled={!canSave}>
        Speichern
      </Button>
    </div>
  );
}

/** The error under an amount field: only once something was typed that is no amount. */
export function AmountError({ text }: { readonly text: string }): ReactNode {
  if (text.trim() === '' || !Number.isNaN(parseAmountInput(text))) return null;
  return <span className="hh-field-error">Ungültiger Betrag</span>;
}

export function NoAccountYet() {
  return <p className="hh-editor-note">Legen Sie zuerst unter „Konten“ ein Konto an.</p>;
}

/**
 * The account picker, and for a transfer the target account beside it (never the source account);
 * otherwise `beside` takes that place. Choosing the target as source clears the target.
 */
export function AccountFields({
  isTransfer,
  accounts,
  accountId,
  toAccountId,
  setAccountId,
  setToAccountId,
  beside,
}: {
  readonly isTransfer: boolean;
  readonly accounts: readonly Account[];
  readonly accountId: string;
  readonly toAccountId: string;
  readonly setAccountId: (id: string) => void;
  readonly setToAccountId: (id: string) => void;
  readonly beside: ReactNode;
}) {
  return (
    <div className="hh-row">
      <Field label={isTransfer ? 'Von Konto' : 'Konto'}>
        <Select
          value={accountId}
          onChange={(e) => {
            setAccountId(e.target.value);
            if (e.target.value === toAccountId) setToAccountId('');
          }}
        >
          {accounts.map((a) => (
            <option key={a.id} value={a.id} translate="no">
              {a.name}
            </option>
          ))}
        </Select>
      </Field>
      {isTransfer ? (
        <Field label="Auf Konto">
          <Select value={toAccountId} onChange={(e) => setToAccountId(e.target.value)}>
            <option value="">Wählen …</option>
            {accounts
              .filter((a) => a.id !== accountId)
              .map((a) => (
                <option key={a.id} value={a.id} translate="no">
                  {a.name}
                </option>
              ))}
          </Select>
        </Field>
      ) : (
        beside
      )}
    </div>
  );
}

/** Income, expense or transfer; changing the type drops a chosen category, which belongs to one kind. */
export function BookingTypeTabs({
  type,
  setType,
  clearCategory,
}: {
  readonly type: TransactionType;
  readonly setType: (type: TransactionType) => void;
  readonly clearCategory: () => void;
}) {
  return (
    <div className="hh-full-tabs">
      <Tabs
        value={type}
        options={transactionTypes.map((t) => ({ value: t.type, label: t.label }))}
        onChange={(v) => {
          setType(v);
          if (v !== type) clearCategory();
        }}
      />
    </div>
  );
}
