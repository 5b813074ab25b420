// The standing orders: what is booked every month by itself, grouped by type, with monthly totals.
import { useMemo } from 'react';
import { Plus } from 'lucide-react';
import { formatAmount, formatDate, formatNumber } from '../../core/format';
import { Button, EmptyState, Figure, FigureRow, PageHeader, Section } from '../../core/kit';
import { useEditor } from '../../core/shell/editor-store';
import { useAppStore } from '../../core/store';
import type { Account, Category, RecurringEntry } from '../../core/types';
import { accountTypeInfo, frequencyInfo } from '../household-types';
import { sortStandingOrders, standingOrderFigures } from '../standing-order-figures';
import { HouseholdIcon } from '../views/icons';
import { tr } from '../views/text';
import '../views/household.css';

const GROUPS = [
  { type: 'income', title: 'Einnahmen' },
  { type: 'expense', title: 'Fixkosten' },
  { type: 'transfer', title: 'Sparaufträge & Umbuchungen' },
] as const;

function OrderRow({
  order,
  accounts,
  categories,
  currency,
}: {
  readonly order: RecurringEntry;
  readonly accounts: ReadonlyMap<string, Account>;
  readonly categories: ReadonlyMap<string, Category>;
  readonly currency: string;
}) {
  const isTransfer = order.type === 'transfer';
  const from = accounts.get(order.accountId);
  const to = order.toAccountId ? accounts.get(order.toAccountId) : undefined;
  const category = order.categoryId ? categories.get(order.categoryId) : undefined;
  const icon = isTransfer ? (to ? accountTypeInfo(to.type).icon : 'piggy-bank') : (category?.icon ?? 'tag');
  const where = isTransfer
    ? `${from?.name ?? '?'} → ${to?.name ?? '?'}`
    : [category?.name, from?.name].filter(Boolean).join(' · ');
  const sign = order.type === 'income' ? '+' : order.type === 'expense' ? '\u2212' : '';
  return (
    <button
      type="button"
      className={`hh-list-row${order.active ? '' : ' paused'}`}
      onClick={() => useEditor.getState().edit('recurring', order)}
    >
      <HouseholdIcon name={icon} />
      <span className="hh-tx-main">
        <span className="hh-tx-title" translate="no">
          {order.name}
        </span>
        <span className="hh-tx-sub">
          {tr(frequencyInfo(order.frequency).label)}
          {where && (
            <span translate="no">
              {' · '}
              {where}
            </span>
          )}
        </span>
      </span>
      <span className="hh-when">
        {order.active ? tr('nächste am {0}', formatDate(order.nextDate, 'd. MMM')) : tr('pausiert')}
      </span>
      <span className={`num hh-tx-amount ${order.type}`}>
        {sign}
        {formatNumber(order.amount, 2)} <span className="hh-currency">{currency}</span>
      </span>
    </button>
  );
}

export default function RecurringPage() {
  const recurring = useAppStore((s) => s.recurring);
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const currency = useAppStore((s) => s.settings.currency);
  const figures = useMemo(() => standingOrderFigures(recurring, accounts), [recurring, accounts]);
  const accountMap = useMemo(() => new Map(accounts.map((a) => [a.id, a])), [accounts]);
  const categoryMap = useMemo(() => new Map(categories.map((c) => [c.id, c])), [categories]);
  const newOrder = () => useEditor.getState().edit('recurring');

  return (
    <div className="hh-page hh-recurring">
      <PageHeader
        eyebrow="Wird jeden Monat automatisch gebucht"
        title="Daueraufträge"
        actions={
          <Button variant="primary" icon={<Plus size={14} />} onClick={newOrder}>
            Neuer Dauerauftrag
          </Button>
        }
      />
      {recurring.length === 0 ? (
        <EmptyState
          title="Noch keine Daueraufträge"
          body="Lohn, Miete, Krankenkasse, Abos oder der monatliche Sparauftrag – einmal anlegen, Kestrel bucht sie jeden Monat automatisch."
          action={
            <Button variant="primary" onClick={newOrder}>
              Dauerauftrag anlegen
            </Button>
          }
        />
      ) : (
        <>
          <div className="hh-figures">
            <FigureRow>
              <Figure label="Fixe Einnahmen" value={figures.fixedIncome} sub="pro Monat" />
              <Figure label="Fixkosten" value={figures.fixedCosts} sub="pro Monat" />
              <Figure label="Sparaufträge" value={figures.savingsOrders} sub="pro Monat" />
              <Figure label="Frei verfügbar" value={figures.free} sub="pro Monat" gold={figures.free >= 0} />
            </FigureRow>
          </div>
          {GROUPS.map((g) => {
            const orders = recurring.filter((o) => o.type === g.type);
            if (orders.length === 0) return null;
            return (
              <Section
                key={g.type}
                title={g.title}
                right={<span className="num muted">{formatAmount(figures.groupTotals[g.type], currency, false, 0)}</span>}
              >
                <div className="hh-list">
                  {sortStandingOrders(orders).map((o) => (
                    <OrderRow key={o.id} order={o} accounts={accountMap} categories={categoryMap} currency={currency} />
                  ))}
                </div>
              </Section>
            );
          })}
        </>
      )}
    </div>
  );
}
