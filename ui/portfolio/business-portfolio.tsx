// The asset manager's own book: figures, value against a benchmark, allocation, positions, why it
// moved today, risk, options and private investments, rebalancing, entries and the PDF report.
import { useMemo, useState } from 'react';
import { historyFeed, quoteFeed, remoteData } from '../charts/remote-data';
import { marketApi } from '../charts/market-data';
import { saveClientReport } from '../collab/client-report';
import { formatNumber, formatPercent, today } from '../core/format';
import { Button, EmptyState, PageHeader, Tabs } from '../core/kit';
import { useAppStore } from '../core/store';
import type { Position } from '../core/types';
import { DemoDataBadge, MarketDataSignInPrompt, FigureTile, SecuritySearch } from '../markets/widgets';
import { ManualPositionForm } from './dialogs/manual-position-form';
import { fxRate } from './fx';
import { portfolioQuoteSymbols, signedAmount } from './portfolio-figures';
import { portfolioReportInput, valuedInvested } from './portfolio-report';
import { OptionsTab, OverviewTab, PositionsTab, RebalanceTab, TransactionsTab, WhyTab, type PortfolioData, type Range } from './portfolio-tabs';
import { isListedPosition } from './position-kinds';
import { moneyWeightedReturn, portfolioFlows, timeWeightedReturn } from './returns';
import { RiskTab } from './risk-tab';
import { valuePositions } from './valuation';
import { portfolioValueSeries } from './value-series';
import './pages/portfolio.css';

type Tab = 'overview' | 'positions' | 'rebalance' | 'why' | 'risk' | 'options' | 'tx';
const TABS: readonly { value: Tab; label: string }[] = [
  { value: 'overview', label: 'Überblick' },
  { value: 'positions', label: 'Positionen' },
  { value: 'rebalance', label: 'Rebalancing' },
  { value: 'why', label: 'Warum bewegt es sich?' },
  { value: 'risk', label: 'Risiko' },
  { value: 'options', label: 'Optionen & Private Anlagen' },
  { value: 'tx', label: 'Transaktionen' },
];
const CURRENCIES = ['CHF', 'EUR', 'USD', 'GBP'] as const;


const tone = (v: number) => (v >= 0 ? 'pf-up' : 'pf-down');

export function BusinessPortfolio() {
  const signedIn = useAppStore((s) => s.device.account != null);
  if (!signedIn) {
    return (
      <div className="pf-page">
        <PageHeader title="Portfolio" />
        <MarketDataSignInPrompt />
      </div>
    );
  }
  return <SignedInPortfolio />;
}

function SignedInPortfolio() {
  const positions = useAppStore((s) => s.positions);
  const settings = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const openSecurity = useAppStore((s) => s.openSecurity);
  const toast = useAppStore((s) => s.toast);
  const currency = settings.currency;

  const [tab, setTab] = useState<Tab>('overview');
  const [range, setRange] = useState<Range>('1y');
  const [benchmark, setBenchmark] = useState('SSMI.INDX');
  const [rateText, setRateText] = useState('2');
  const [dialog, setDialog] = useState<{ edit?: Position } | null>(null);

  const quoteSymbols = useMemo(() => portfolioQuoteSymbols(positions, currency), [positions, currency]);
  const quotes = quoteFeed(quoteSymbols, 30_000, 'pf');
  const listed = useMemo(() => {
    const out = new Set<string>();
    for (const p of positions) {
      if (isListedPosition(p)) out.add(p.symbol);
      if (p.option) out.add(p.option.underlying);
    }
    return [...out];
  }, [positions]);
  const yearSymbols = useMemo(() => (benchmark && !listed.includes(benchmark) ? [...listed, benchmark] : listed), [listed, benchmark]);
  const year = historyFeed(yearSymbols, '1y', 'pf-year');
  const ranged = historyFeed(range === '1y' ? [] : listed, range, 'pf-range');
  const benchRange = historyFeed(range === '1y' || !benchmark ? [] : [benchmark], range, 'pf-bench');
  const rangeHistories = range === '1y' ? year.data : ranged.data;
  const rangeLoading = range === '1y' ? year.loading : ranged.loading;
  const benchCandles = benchmark ? (range === '1y' ? year.data?.[benchmark] : benchRange.data?.[benchmark]) : undefined;
  const newsWanted = tab === 'overview' || tab === 'why';
  const newsSymbols = useMemo(() => positions.filter(isListedPosition).slice(0, 20).map((p) => p.symbol), [positions]);
  const news = remoteData(
    newsWanted && newsSymbols.length > 0 ? `pf-news:${newsSymbols.join(',')}` : null,
    () => marketApi.news(newsSymbols, 12),
    300_000,
  );

  const optionRate = Number(rateText.replace(',', '.')) / 100;
  const valuation = useMemo(
    () =>
      valuePositions({
        positions,
        currency,
        quotes: quotes.map,
        underlyingHistories: year.data ?? undefined,
        optionRate: Number.isFinite(optionRate) ? optionRate : 0.02,
      }),
    [positions, currency, quotes.map, year.data, optionRate],
  );
  const rateOf = useMemo(() => (p: Position) => fxRate(p.currency, currency, quotes.map), [currency, quotes.map]);
  const rates = useMemo(() => {
    const m = new Map<string, number | undefined>();
    for (const p of positions) m.set(p.currency, rateOf(p));
    return m;
  }, [positions, rateOf]);
  const series = useMemo(() => (rangeHistories ? portfolioValueSeries(positions, rates, rangeHistories) : []), [positions, rates, rangeHistories]);
  const yearSeries = useMemo(() => (year.data ? portfolioValueSeries(positions, rates, year.data) : []), [positions, rates, year.data]);
  const allSeries = useMemo(() => portfolioValueSeries(positions, rates, year.data ?? {}), [positions, rates, year.data]);
  const { totals, rows } = valuation;
  const unvalued = rows.filter((r) => r.value === undefined).length;
  const flows = useMemo(() => portfolioFlows(positions.filter((p) => !p.option), rateOf), [positions, rateOf]);
  const twr = useMemo(() => timeWeightedReturn(allSeries, flows), [allSeries, flows]);
  const mwr = useMemo(() => {
    const valued = rows.filter((r) => r.kind !== 'option' && r.value !== undefined);
    if (valued.length !== rows.filter((r) => r.kind !== 'option').length) return undefined;
    return moneyWeightedReturn(flows, valued.reduce((s, r) => s + r.value!, 0), today());
  }, [rows, flows]);

  const data: PortfolioData = {
    positions,
    currency,
    valuation,
    quotes: quotes.map,
    series,
    seriesLoading: rangeLoading,
    benchmark,
    setBenchmark,
    benchCandles,
    range,
    setRange,
    rangeHistories: rangeHistories ?? {},
    yearHistories: year.data ?? {},
    yearLoading: year.loading,
    news: news.data ?? [],
    newsLoading: news.loading,
    rateText,
    setRateText,
    edit: (p) => setDialog({ edit: p }),
    create: () => setDialog({}),
  };

  const report = async () => {
    try {
      await saveClientReport(portfolioReportInput(valuation, settings, yearSeries, new Date()));
    } catch (e) {
      toast(e instanceof Error ? e.message : String(e), 'error');
    }
  };

  const hasValued = rows.some((r) => r.value !== undefined);
  const capital = valuedInvested(rows);
  const gainShare = capital !== 0 ? totals.gain / Math.abs(capital) : undefined;

  return (
    <div className="pf-page" data-testid="business-portfolio">
      <PageHeader
        eyebrow="Portfolio"
        title={
          <>
            <span data-testid="pf-total">{formatNumber(totals.value, 0)}</span> <span className="pf-title-currency">{currency}</span>
          </>
        }
        actions={
          <div className="pf-header-actions">
            <DemoDataBadge />
            {hasValued && (
              <Button variant="outline" onClick={() => void report()}>
                PDF-Bericht
              </Button>
            )}
            <div className="pf-segmented" role="group" aria-label="Währung">
              {CURRENCIES.map((c) => (
                <button key={c} type="button" className={c === currency ? 'active' : ''} aria-pressed={c === currency} onClick={() => updateSettings({ currency: c })}>
                  {c}
                </button>
              ))}
            </div>
          </div>
        }
      />
      <div className="pf-toolbar">
        <div className="pf-search">
          <SecuritySearch placeholder="Titel suchen, um Kauf oder Verkauf zu erfassen" onPick={(r) => openSecurity(r.symbol)} />
        </div>
        <Button variant="outline" onClick={() => setDialog({})}>
          Option / Private Anlage
        </Button>
      </div>
      {positions.length === 0 ? (
        <EmptyState
          title="Noch keine Positionen"
          body="Suchen Sie oben einen Titel und erfassen Sie auf seiner Seite einen Kauf – oder erfassen Sie eine Option oder eine private Anlage."
        />
      ) : (
        <>
          <div className="pf-figures">
            <FigureTile label="Wert" value={`${formatNumber(totals.value, 0)} ${currency}`} sub={unvalued > 0 ? `${unvalued} ohne Kurs nicht bewertet` : undefined} />
            <FigureTile label="Investiert" value={`${formatNumber(totals.invested, 0)} ${currency}`} />
            <FigureTile
              label="Gewinn / Verlust"
              value={<span className={tone(totals.gain)}>{`${signedAmount(totals.gain)} ${currency}`}</span>}
              sub={gainShare !== undefined ? `${formatPercent(gainShare, 1, true)} seit Kauf` : undefined}
            />
            <FigureTile
              label="Heute"
              value={<span className={tone(totals.dayChange)}>{`${signedAmount(totals.dayChange)} ${currency}`}</span>}
              sub={formatPercent(totals.dayChangePct, 2, true)}
            />
          </div>
          <div className="pf-returns" data-testid="pf-returns">
            <span>
              Zeitgewichtet <strong>{twr === undefined ? '–' : formatPercent(twr, 1, true)}</strong>
            </span>
            <span>
              Geldgewichtet p.a. <strong>{mwr === undefined ? '–' : formatPercent(mwr, 1, true)}</strong>
            </span>
            <span className="pf-returns-note">
              Zeitgewichtet: Entwicklung der Anlagen ohne den Einfluss von Zeitpunkt und Höhe Ihrer Käufe und Verkäufe (letztes Jahr). Geldgewichtet: jährliche Rendite
              Ihres eingesetzten Geldes (interner Zinsfuss).
            </span>
          </div>
          <Tabs value={tab} onChange={setTab} options={TABS} />
          <div className="pf-tab">
            {tab === 'overview' && <OverviewTab data={data} />}
            {tab === 'positions' && <PositionsTab data={data} />}
            {tab === 'rebalance' && (
              <RebalanceTab
                data={data}
                targets={settings.portfolioTargets}
                onTargets={(t) => updateSettings({ portfolioTargets: t })}
              />
            )}
            {tab === 'why' && <WhyTab data={data} />}
            {tab === 'risk' && <RiskTab data={data} />}
            {tab === 'options' && <OptionsTab data={data} />}
            {tab === 'tx' && <TransactionsTab data={data} />}
          </div>
        </>
      )}
      <ManualPositionForm open={dialog !== null} onClose={() => setDialog(null)} edit={dialog?.edit} />
    </div>
  );
}
