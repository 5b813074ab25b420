// The bookings of the shown month with type filter, search and CSV export.
import { pluralForm } from '../../core/plural';
import { useDeferredValue, useMemo, useState } from 'react';
import { Plus, Repeat } from 'lucide-react';
import { hostBridge } from '../../core/bridge';
import { formatAmount, formatDate, formatNumber } from '../../core/format';
import { translate } from '../../core/i18n';
import { Button, EmptyState, MonthSwitcher, PageHeader, Tabs, TextInput } from '../../core/kit';
import { useEditor } from '../../core/shell/editor-store';
import { useAppStore } from '../../core/store';
import type { Transaction } from '../../core/types';
import {
  bookingSubline,
  bookingSums,
  bookingTitle,
  filterBookings,
  groupByDay,
  lookupOf,
  type ListRow,
  type Lookup,
  type TypeFilter,
} from '../bookings';
import { bookingsCsv, bookingsCsvName } from '../bookings-csv';
import { HouseholdIcon } from '../views/icons';
import { MonthTitle } from '../views/month-title';
import { tr } from '../views/text';
import { VirtualList } from '../views/virtual-list';
import { useStatementImport } from '../views/statement-import-state';
import '../views/household.css';

const FILTERS: readonly { value: TypeFilter; label: string }[] = [
  { value: 'all', label: 'Alle' },
  { value: 'expense', label: 'Ausgaben' },
  { value: 'income', label: 'Einnahmen' },
  { value: 'transfer', label: 'Umbuchungen' },
];

const rowHeight = (r: ListRow) => (r.kind === 'day' ? 44 : 60);
const rowKey = (r: ListRow) => (r.kind === 'day' ? `d${r.date}` : r.tx.id);

/** A booking row; the texts inside are the user's own or translated here, so the translator skips them. */
function BookingRow({ tx, lookup, currency }: { readonly tx: Transaction; readonly lookup: Lookup; readonly currency: string }) {
  const isTransfer = tx.type === 'transfer';
  const category = tx.categoryId !== undefined ? lookup.categories.get(tx.categoryId) : undefined;
  const amount = formatNumber(tx.amount, 2);
  return (
    <button type="button" className="hh-tx-row" onClick={() => useEditor.getState().edit('tx', tx)}>
      <HouseholdIcon name={isTransfer ? 'rotate-ccw' : (category?.icon ?? 'tag')} />
      <span className="hh-tx-main">
        <span className="hh-tx-title">
          {bookingTitle(tx, lookup, translate)}
          {tx.recurringId && (
            <span className="hh-mark" title={translate('Dauerauftrag')}>
              <Repeat size={11} strokeWidth={1.6} /> {translate('Dauerauftrag')}
            </span>
          )}
        </span>
        <span className="hh-tx-sub">{bookingSubline(tx, lookup, translate)}</span>
      </span>
      <span className={`num hh-tx-amount ${tx.type}`}>
        {tx.type === 'income' ? '+' : tx.type === 'expense' ? '\u2212' : ''}
        {amount} <span className="hh-currency">{currency}</span>
      </span>
    </button>
  );
}

export default function TransactionsPage() {
  const month = useAppStore((s) => s.month);
  const transactions = useAppStore((s) => s.transactions);
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const currency = useAppStore((s) => s.settings.currency);
  const [type, setType] = useState<TypeFilter>('all');
  const [search, setSearch] = useState('');
  const accountCount = accounts.filter((a) => !a.archived).length;
  const query = useDeferredValue(search);

  const lookup = useMemo(() => lookupOf(accounts, categories), [accounts, categories]);
  const shown = useMemo(() => filterBookings(transactions, month, type, query, lookup), [transactions, month, type, query, lookup]);
  const rows = useMemo(() => groupByDay(shown), [shown]);
  const sums = useMemo(() => bookingSums(shown), [shown]);
  const newBooking = () => useEditor.getState().edit('tx');

  const exportCsv = async () => {
    const { toast } = useAppStore.getState();
    try {
      const written = await hostBridge.saveFile(bookingsCsvName(month), bookingsCsv(shown, lookup), 'csv', 'CSV');
      if (written) toast('CSV exportiert');
    } catch (e) {
      toast(tr('CSV-Export fehlgeschlagen: {0}', e instanceof Error ? e.message : String(e)), 'error');
    }
  };

  const renderRow = (r: ListRow) =>
    r.kind === 'day' ? (
      <div className="hh-day">{formatDate(r.date, 'EEEE · d. MMMM')}</div>
    ) : (
      <BookingRow tx={r.tx} lookup={lookup} currency={currency} />
    );

  const filtered = type !== 'all' || search.trim() !== '';
  return (
    <div className="hh-page hh-transactions">
      <PageHeader
        eyebrow="Buchungen"
        title={<MonthTitle month={month} />}
        actions={
          <>
            <MonthSwitcher />
            <Button variant="primary" icon={<Plus size={14} />} onClick={newBooking}>
              Neue Buchung
            </Button>
          </>
        }
      />
      <div className="hh-filter-bar">
        <TextInput
          className="hh-search"
          type="search"
          placeholder="Suchen"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <Tabs value={type} options={FILTERS} onChange={setType} />
        <Button variant="ghost" disabled={shown.length === 0} onClick={() => void exportCsv()}>
          CSV
        </Button>
        <Button variant="ghost" disabled={accountCount === 0} onClick={() => useStatementImport.getState().show()}>
          Kontoauszug importieren
        </Button>
      </div>
      {shown.length > 0 && (
        <p className="hh-summary" translate="no">
          {shown.length} {translate(pluralForm(shown.length, 'Buchung · Einnahmen', 'Buchungen · Einnahmen'))} <span className="num">{formatAmount(sums.income, currency)}</span>{' '}
          {translate('· Ausgaben')} <span className="num">{formatAmount(sums.expense, currency)}</span>
        </p>
      )}
      {shown.length > 0 ? (
        <div translate="no">
          <VirtualList rows={rows} height={rowHeight} rowKey={rowKey} render={renderRow} className="hh-tx-list" />
        </div>
      ) : filtered ? (
        <EmptyState title="Nichts gefunden" body="Passen Sie die Suche oder den Filter an." />
      ) : (
        <EmptyState
          title="Noch keine Buchungen in diesem Monat"
          body="Erfassen Sie Einnahmen, Ausgaben oder Umbuchungen. Daueraufträge erscheinen hier automatisch."
          action={
            <Button variant="primary" onClick={newBooking}>
              Buchung erfassen
            </Button>
          }
        />
      )}
    </div>
  );
}
