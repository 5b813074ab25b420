// The wealth page: net worth with its composition, ratios, twelve-month development, accounts
// and the assets and debts recorded by hand.
import { plural } from '../../core/plural';
import { useMemo, useState } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { PriceChart } from '../../charts/chart/PriceChart';
import { confirmAction, Button, IconButton, PageHeader, Section } from '../../core/kit';
import { currentMonth, formatDate } from '../../core/format';
import { useAppStore } from '../../core/store';
import type { Asset } from '../../core/types';
import { AssetForm } from '../asset-form';
import { assetKindLabel, isDebtKind } from '../assets';
import { averageMonthlyExpense, netWorthSeries, netWorthSummary, sortedAssets, wealthRatios } from '../net-worth';
import { percent, whole } from '../numbers';
import { LabelValueRow, ProportionBar, ratesNote, useNetWorthQuotes } from '../widgets';

const NO_INDICATORS: readonly never[] = [];

function FigureBox({ label, value, sub, testId }: { label: string; value: number; sub: string; testId: string }) {
  const currency = useAppStore((s) => s.settings.currency);
  return (
    <div className="figure">
      <div className="eyebrow">{label}</div>
      <div className={`figure-value${value < -0.004 ? ' down' : ''}`} data-testid={testId}>
        {whole(value)}
        <span className="currency">{currency}</span>
      </div>
      <div className="figure-sub">{sub}</div>
    </div>
  );
}

export default function WealthPage() {
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const transactions = useAppStore((s) => s.transactions);
  const positions = useAppStore((s) => s.positions);
  const assets = useAppStore((s) => s.assets);
  const currency = useAppStore((s) => s.settings.currency);
  const edition = useAppStore((s) => s.settings.edition);
  const go = useAppStore((s) => s.go);
  const deleteAsset = useAppStore((s) => s.deleteAsset);
  const { quotes, known } = useNetWorthQuotes();
  const [form, setForm] = useState<{ open: boolean; edit?: Asset }>({ open: false });
  const month = currentMonth();

  const summary = useMemo(
    () => netWorthSummary({ accounts, transactions, positions, assets, currency, edition }, quotes, known),
    [accounts, transactions, positions, assets, currency, edition, quotes, known],
  );
  const series = useMemo(() => netWorthSeries({ accounts, transactions }, summary, month), [accounts, transactions, summary, month]);
  const ratios = useMemo(
    () => wealthRatios(summary, assets, averageMonthlyExpense({ accounts, categories, transactions }, month)),
    [summary, assets, accounts, categories, transactions, month],
  );
  const sorted = useMemo(() => sortedAssets(assets), [assets]);
  const nonDebts = assets.filter((a) => !isDebtKind(a.kind)).length;

  const remove = async (a: Asset) => {
    if (await confirmAction('Eintrag löschen?', `„${a.name}“ wird entfernt.`, 'Löschen')) deleteAsset(a.id);
  };

  return (
    <div className="w-page" data-testid="wealth-page">
      <PageHeader
        eyebrow="Vermögen"
        title={
          <>
            <span data-testid="wealth-net">{whole(summary.net)}</span>
            <span className="w-title-currency">{currency}</span>
          </>
        }
        actions={
          <Button variant="primary" onClick={() => setForm({ open: true })}>
            Wert erfassen
          </Button>
        }
      />
      <Section>
        <div className="figure-row">
          <FigureBox label="Konten" value={summary.liquid + summary.pensionAcc} sub="inkl. Säule 3a" testId="wealth-accounts" />
          <FigureBox
            label="Wertschriften"
            value={summary.depot}
            sub={
              positions.length === 0
                ? 'keine Positionen'
                : ratesNote(summary.depotMissingRates, summary.depotStaleRates) || (summary.depotLive ? 'zu aktuellen Kursen' : 'teilweise zum Einstand')
            }
            testId="wealth-depot"
          />
          <FigureBox label="Sachwerte & Vorsorge" value={summary.assets} sub={plural(nonDebts, '{0} Eintrag', '{0} Einträge')} testId="wealth-assets" />
          <FigureBox
            label="Schulden"
            value={-summary.debts}
            sub={ratios.mortgages !== 0 ? `davon Hypothek ${whole(ratios.mortgages)}` : 'keine'}
            testId="wealth-debts"
          />
        </div>
      </Section>

      <Section title="Entwicklung · 12 Monate">
        <div data-testid="wealth-chart">
          <PriceChart candles={series} indicators={NO_INDICATORS} interval="1mo" mode="area" height={240} viewKey={`nw:${month}`} />
        </div>
        <div className="w-note">Kontostände jeweils per Monatsende; Wertschriften, Sachwerte und Schulden mit dem heutigen Wert.</div>
      </Section>

      <div className="w-cols">
        <Section title="Zusammensetzung">
          {ratios.composition.map((row) => (
            <div className="w-comp-row" key={row.key} data-testid={`comp-${row.key}`}>
              <span>{row.label}</span>
              <ProportionBar share={row.share} />
              <span className="num">{whole(row.value)}</span>
              <span className="num muted">{percent(row.share)}</span>
            </div>
          ))}
        </Section>
        <Section title="Kennzahlen">
          <LabelValueRow
            label="Liquiditätsreserve"
            value={ratios.reserveMonths === null ? '–' : `${whole(ratios.reserveMonths, 1)} Monate`}
            testId="ratio-reserve"
          />
          <LabelValueRow label="Belehnung Immobilien" value={percent(ratios.loanToValue)} testId="ratio-ltv" />
          <LabelValueRow label="Schuldenquote" value={percent(ratios.debtRatio)} testId="ratio-debt" />
          <LabelValueRow label="Ø Ausgaben pro Monat" value={`${whole(ratios.averageExpense)} ${currency}`} testId="ratio-expense" />
          {ratios.loanToValueWarning && (
            <div className="w-warning" data-testid="ltv-warning">
              Belehnung über zwei Drittel: Banken verlangen meist eine Amortisation der zweiten Hypothek innert 15 Jahren.
            </div>
          )}
          <div className="w-note">Als Faustregel gelten drei bis sechs Monatsausgaben als Notreserve.</div>
        </Section>
      </div>

      <div className="w-cols">
        <Section
          title="Konten"
          right={
            <button type="button" className="w-link" onClick={() => go('accounts')}>
              Verwalten →
            </button>
          }
        >
          {summary.accounts.map((a) => (
            <LabelValueRow key={a.id} label={<span translate="no">{a.name}</span>} value={`${whole(summary.balances.get(a.id) ?? 0)} ${currency}`} />
          ))}
          <LabelValueRow
            label="Wertschriften (Depot)"
            value={
              <button type="button" className="w-link" onClick={() => go('portfolio')}>
                {`${whole(summary.depot)} ${currency} →`}
              </button>
            }
          />
        </Section>
        <Section title="Sachwerte, Vorsorge und Schulden">
          {sorted.length === 0 ? (
            <div className="w-note">Erfassen Sie Immobilien, Pensionskasse, Fahrzeuge oder Hypotheken, um Ihr ganzes Vermögen zu sehen.</div>
          ) : (
            sorted.map((a) => {
              const debt = isDebtKind(a.kind);
              return (
                <div className="w-asset" key={a.id} data-testid="asset-row">
                  <div>
                    <div translate="no">{a.name}</div>
                    <div className="w-asset-sub">{`${assetKindLabel(a.kind)} · Stand ${formatDate(a.date, 'MMM yyyy')}`}</div>
                  </div>
                  <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
                    <div className="w-asset-tools">
                      <IconButton label="Bearbeiten" onClick={() => setForm({ open: true, edit: a })}>
                        <Pencil size={14} />
                      </IconButton>
                      <IconButton label="Löschen" onClick={() => void remove(a)}>
                        <Trash2 size={14} />
                      </IconButton>
                    </div>
                    <span className={`num${debt ? ' w-down' : ''}`}>{debt ? whole(-a.value) : whole(a.value)}</span>
                  </div>
                </div>
              );
            })
          )}
        </Section>
      </div>
      <AssetForm open={form.open} edit={form.edit} onClose={() => setForm({ open: false, edit: form.edit })} />
    </div>
  );
}
