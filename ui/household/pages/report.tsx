// The monthly report: the month's figures against the month before, its cash flow, categories,
// accounts, a year of history and a note. Printed, it is a black-on-white A4 document.
import { useMemo } from 'react';
import { Plus } from 'lucide-react';
import { currentMonth, formatAmount, formatMonth, formatNumber, formatPercentOf } from '../../core/format';
import { translate } from '../../core/i18n';
import { Button, EmptyState, Figure, FigureRow, MonthSwitcher, PageHeader, Section } from '../../core/kit';
import { useEditor } from '../../core/shell/editor-store';
import { useAppStore } from '../../core/store';
import { accountBalances } from '../balances';
import { cashFlowModel } from '../cash-flow';
import { monthRange, monthStats, shiftMonth } from '../month-stats';
import { categoryChanges, changeAgainst, historyScale, monthHistory, signedChange } from '../report';
import { CashFlowDiagram } from '../views/cash-flow-diagram';
import { tr } from '../views/text';
import { MonthTitle } from '../views/month-title';
import '../views/household.css';
import '../views/report.css';

function Comparison({ value, previous }: { readonly value: number; readonly previous: number }) {
  const d = changeAgainst(value, previous);
  if (d === null) return <>{'\u00a0'}</>;
  if (d === 0) return <>{tr('wie Vormonat')}</>;
  return <>{tr('{0} zum Vormonat', formatPercentOf(d, 0, true))}</>;
}

function HistoryBars({ month }: { readonly month: string }) {
  const transactions = useAppStore((s) => s.transactions);
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const history = useMemo(
    () => monthHistory({ transactions, accounts, categories }, month),
    [transactions, accounts, categories, month],
  );
  const scale = historyScale(history);
  const setMonth = useAppStore((s) => s.setMonth);
  return (
    <div className="hh-history" translate="no">
      {history.map((h) => (
        <button
          key={h.month}
          type="button"
          className={`hh-history-col${h.month === month ? ' current' : ''}`}
          title={formatMonth(h.month, 'MMMM yyyy')}
          onClick={() => setMonth(h.month)}
        >
          <span className="hh-history-bars">
            <span className="hh-bar income" style={{ height: (h.income / scale) * 160 }} />
            <span className="hh-bar expense" style={{ height: (h.expense / scale) * 160 }} />
          </span>
          <span className="hh-history-label">{formatMonth(h.month, 'MMM').replace(/\./g, '').toUpperCase()}</span>
        </button>
      ))}
    </div>
  );
}

function MonthNote({ month }: { readonly month: string }) {
  const note = useAppStore((s) => s.notes.find((n) => n.month === month)?.notes ?? '');
  return (
    <textarea
      className="input hh-note-field"
      rows={3}
      placeholder="Was war besonders in diesem Monat?"
      value={note}
      onChange={(e) => useAppStore.getState().setNote(month, e.target.value)}
    />
  );
}

export default function ReportPage() {
  const month = useAppStore((s) => s.month);
  const transactions = useAppStore((s) => s.transactions);
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const currency = useAppStore((s) => s.settings.currency);

  const doc = useMemo(() => ({ transactions, accounts, categories }), [transactions, accounts, categories]);
  const current = monthStats(doc, month);
  const previousMonth = shiftMonth(month, -1);
  const previous = monthStats(doc, previousMonth);
  const flows = useMemo(() => cashFlowModel(current), [current]);
  const atEnd = accountBalances(accounts, transactions, monthRange(month).last);
  const atStart = accountBalances(accounts, transactions, monthRange(previousMonth).last);
  const rows = useMemo(() => categoryChanges(current, previous), [current, previous]);
  const open = accounts.filter((a) => !a.archived);
  let openTotal = 0;
  for (const a of open) openTotal += atEnd.get(a.id) ?? 0;
  const newBooking = () => useEditor.getState().edit('tx');

  return (
    <div className="hh-page hh-report">
      <PageHeader
        eyebrow="Monatsreport"
        title={<MonthTitle month={month} />}
        actions={
          <>
            <MonthSwitcher />
            <Button variant="ghost" onClick={() => window.print()}>
              PDF
            </Button>
            <Button variant="primary" icon={<Plus size={14} />} onClick={newBooking}>
              Neue Buchung
            </Button>
          </>
        }
      />
      <div className="hh-figures">
        <FigureRow>
          <Figure label="Einnahmen" value={current.income} sub={<Comparison value={current.income} previous={previous.income} />} />
          <Figure label="Ausgaben" value={current.expense} sub={<Comparison value={current.expense} previous={previous.expense} />} />
          <Figure label="Gespart" value={current.saved} sub={<Comparison value={current.saved} previous={previous.saved} />} />
          <Figure
            label="Übrig"
            value={current.rest}
            gold={current.rest >= 0}
            sub={tr('Sparquote {0}', current.income > 0 ? formatPercentOf(current.savingsRate, 0) : '\u2013')}
          />
        </FigureRow>
      </div>

      <Section title="Geldfluss">
        {flows.links.length > 0 ? (
          <CashFlowDiagram flow={flows} total={Math.max(flows.totalIn, flows.totalOut)} />
        ) : month > currentMonth() ? (
          <EmptyState title="Dieser Monat liegt noch vor Ihnen" body="Daueraufträge werden automatisch gebucht, sobald sie fällig sind." />
        ) : (
          <EmptyState
            title="Noch keine Buchungen"
            body="Erfassen Sie Einnahmen und Ausgaben – daraus entsteht Ihr Geldfluss."
            action={
              <Button variant="primary" onClick={newBooking}>
                Buchung erfassen
              </Button>
            }
          />
        )}
      </Section>

      {rows.length > 0 && (
        <Section title="Ausgaben nach Kategorie" right={<span className="muted hh-note">Δ zum Vormonat</span>}>
          <div className="hh-table hh-categories-table" translate="no">
            {rows.map((r) => {
              const c = signedChange(r.delta, 1);
              return (
                <div key={r.id} className="hh-table-row">
                  <span className="hh-cell-name">{r.id === '__none' ? translate(r.name) : r.name}</span>
                  <span className="hh-share-bar">
                    <span style={{ width: `${r.share * 100}%` }} />
                  </span>
                  <span className="num muted hh-cell-share">{formatPercentOf(r.share, 0)}</span>
                  <span className={`num hh-cell-change${c.sign === '+' ? ' down' : ' muted'}`}>
                    {c.sign === '±' ? '±0' : `${c.sign}${formatNumber(c.amount, 0)}`}
                  </span>
                  <span className="num hh-cell-amount">{formatNumber(r.amount, 2)}</span>
                </div>
              );
            })}
          </div>
        </Section>
      )}

      {(current.incomeByCategory.length > 0 || current.savings.length > 0) && (
        <div className="hh-two-columns">
          <Section title="Einnahmen">
            {current.incomeByCategory.length === 0 ? (
              <p className="muted">Keine Einnahmen.</p>
            ) : (
              <div className="hh-table" translate="no">
                {current.incomeByCategory.map((g) => (
                  <div key={g.id} className="hh-table-row simple">
                    <span className="hh-cell-name">{g.id === '__none' ? translate(g.name) : g.name}</span>
                    <span className="num hh-cell-amount">{formatNumber(g.amount, 2)}</span>
                  </div>
                ))}
              </div>
            )}
          </Section>
          <Section title="Gespart">
            {current.savings.length === 0 ? (
              <p className="muted">Nichts auf Spar- oder Vorsorgekonten überwiesen.</p>
            ) : (
              <div className="hh-table" translate="no">
                {current.savings.map((s) => (
                  <div key={s.account.id} className="hh-table-row simple">
                    <span className="hh-cell-name">{s.account.name}</span>
                    <span className="num hh-cell-amount up">{formatNumber(s.amount, 2)}</span>
                  </div>
                ))}
              </div>
            )}
          </Section>
        </div>
      )}

      {open.length > 0 && (
        <Section title="Konten am Monatsende" right={<span className="num">{formatAmount(openTotal, currency)}</span>}>
          <div className="hh-table" translate="no">
            {open.map((a) => {
              const end = atEnd.get(a.id) ?? 0;
              const c = signedChange(end - (atStart.get(a.id) ?? 0), 0.5);
              return (
                <div key={a.id} className="hh-table-row accounts">
                  <span className="hh-cell-name">{a.name}</span>
                  <span className={`num hh-cell-change${c.sign === '+' ? ' up' : c.sign === '−' ? ' down' : ' muted'}`}>
                    {c.sign === '±' ? '±0' : `${c.sign}${formatNumber(c.amount, 0)}`}
                  </span>
                  <span className={`num hh-cell-amount${end < -0.004 ? ' down' : ''}`}>
                    {end < -0.004 ? '\u2212' : ''}
                    {formatNumber(Math.abs(end), 2)}
                  </span>
                </div>
              );
            })}
          </div>
        </Section>
      )}

      <div className="no-print">
        <Section
          title="Zwölf Monate"
          right={
            <span className="hh-legend">
              <span className="hh-legend-line income" /> Einnahmen <span className="hh-legend-line expense" /> Ausgaben
            </span>
          }
        >
          <HistoryBars month={month} />
        </Section>
      </div>

      <Section title="Notizen">
        <MonthNote month={month} />
      </Section>
    </div>
  );
}
