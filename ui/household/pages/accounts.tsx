// The accounts with their balances and the change since the end of last month.
import { plural } from '../../core/plural';
import { useMemo, useState } from 'react';
import { Plus } from 'lucide-react';
import { formatNumber, currentMonth } from '../../core/format';
import { Button, EmptyState, PageHeader, Section } from '../../core/kit';
import { useEditor } from '../../core/shell/editor-store';
import { useAppStore } from '../../core/store';
import { accountBalances } from '../balances';
import { accountTypeInfo, accountTypeRank } from '../household-types';
import { monthRange, shiftMonth } from '../month-stats';
import { signedChange } from '../report';
import { HouseholdIcon } from '../views/icons';
import { tr } from '../views/text';
import '../views/household.css';

export function ChangeFigure({ delta }: { readonly delta: number }) {
  const c = signedChange(delta, 0.5);
  if (c.sign === '±') return <span className="num muted hh-change">±0</span>;
  return (
    <span className={`num hh-change ${c.sign === '+' ? 'up' : 'down'}`}>
      {c.sign}
      {formatNumber(c.amount, 0)}
    </span>
  );
}

export default function AccountsPage() {
  const accounts = useAppStore((s) => s.accounts);
  const transactions = useAppStore((s) => s.transactions);
  const currency = useAppStore((s) => s.settings.currency);
  const [showArchived, setShowArchived] = useState(false);

  const now = accountBalances(accounts, transactions);
  const lastMonthEnd = monthRange(shiftMonth(currentMonth(), -1)).last;
  const before = accountBalances(accounts, transactions, lastMonthEnd);
  const archivedCount = accounts.filter((a) => a.archived).length;
  const listed = useMemo(
    () =>
      accounts
        .map((a, i) => ({ a, i }))
        .filter(({ a }) => showArchived || !a.archived)
        .sort((x, y) => accountTypeRank(x.a.type) - accountTypeRank(y.a.type) || x.i - y.i)
        .map(({ a }) => a),
    [accounts, showArchived],
  );
  let total = 0;
  for (const a of accounts) if (!a.archived) total += now.get(a.id) ?? 0;
  const newAccount = () => useEditor.getState().edit('account');

  return (
    <div className="hh-page hh-accounts">
      <PageHeader
        eyebrow="Konten · Total"
        title={
          <>
            {total < -0.004 ? '\u2212' : ''}
            {formatNumber(Math.abs(total), 0)} <span className="hh-title-currency">{currency}</span>
          </>
        }
        actions={
          <>
            {archivedCount > 0 && (
              <Button variant="ghost" onClick={() => setShowArchived((v) => !v)}>
                {showArchived ? 'Archivierte ausblenden' : tr('{0} archiviert', archivedCount)}
              </Button>
            )}
            <Button variant="primary" icon={<Plus size={14} />} onClick={newAccount}>
              Neues Konto
            </Button>
          </>
        }
      />
      {accounts.length === 0 ? (
        <EmptyState
          title="Legen Sie Ihr erstes Konto an"
          body="Privatkonto, Sparkonto, Kreditkarte, Bargeld oder Säule 3a – mit dem aktuellen Kontostand als Anfangssaldo."
          action={
            <Button variant="primary" onClick={newAccount}>
              Konto erstellen
            </Button>
          }
        />
      ) : (
        <Section title={plural(listed.length, '{0} Konto', '{0} Konten')} right={<span className="muted hh-note">Veränderung seit Ende Vormonat</span>}>
          <div className="hh-list">
            {listed.map((a) => {
              const info = accountTypeInfo(a.type);
              const balance = now.get(a.id) ?? 0;
              return (
                <button
                  key={a.id}
                  type="button"
                  className={`hh-list-row${a.archived ? ' paused' : ''}`}
                  onClick={() => useEditor.getState().edit('account', a)}
                >
                  <HouseholdIcon name={info.icon} size={30} />
                  <span className="hh-tx-main">
                    <span className="hh-tx-title" translate="no">
                      {a.name}
                    </span>
                    <span className="hh-tx-sub">
                      {a.institution && <span translate="no">{a.institution} · </span>}
                      {tr(info.label)}
                    </span>
                  </span>
                  <ChangeFigure delta={balance - (before.get(a.id) ?? 0)} />
                  <span className={`num hh-tx-amount${balance < -0.004 ? ' down' : ''}`}>
                    {balance < -0.004 ? '\u2212' : ''}
                    {formatNumber(Math.abs(balance), 2)}
                  </span>
                </button>
              );
            })}
          </div>
        </Section>
      )}
    </div>
  );
}
