// "Screener": shares and ETFs by exchange, sector, type, size, valuation and dividend, with the
// sector comparison, column sorting, details and the CSV export.
import { useMemo, useState } from 'react';
import { marketApi, researchApi, type NewsItem, type Profile, type ScreenerRow } from '../../charts/market-data';
import { remoteData } from '../../charts/remote-data';
import { exportFile } from '../../core/export-file';
import { formatLarge, formatNumber, formatPrice, today } from '../../core/format';
import { Button, Field, Section, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { sectorLabel, sectorLabels } from '../instruments';
import { changeText, ChoiceField, DASH, MarketPage, useSignedIn } from '../overview-view';
import {
  defaultFilter,
  filterProblem,
  nextSort,
  presets,
  screenerCsv,
  screenerParams,
  sortRows,
  valuationFilter,
  withSectorValuation,
  type ColumnSort,
  type ScreenerFilter,
  type ScreenerResultRow,
  type SortColumn,
  type Valuation,
} from '../screener-rules';
import { MutedNote, NewsList } from '../widgets';

const exchanges = [
  ['', 'Alle Börsen'],
  ['SW', 'SIX Swiss Exchange'],
  ['US', 'USA (NYSE, Nasdaq)'],
  ['XETRA', 'Xetra'],
  ['LSE', 'London'],
  ['PA', 'Euronext Paris'],
  ['AS', 'Euronext Amsterdam'],
] as const;
const types = [
  ['Common Stock', 'Aktien'],
  ['ETF', 'ETFs'],
  ['', 'Alle'],
] as const;
const sorts = [
  ['marketCap.desc', 'Börsenwert'],
  ['change1d.desc', 'Gewinner heute'],
  ['change1d.asc', 'Verlierer heute'],
  ['change5d.desc', 'Beste Woche'],
  ['dividendYield.desc', 'Dividendenrendite'],
  ['pe.asc', 'Tiefstes KGV'],
] as const;
const sectorChoices: readonly (readonly [string, string])[] = [['', 'Alle Sektoren'], ...Object.keys(sectorLabels).map((k) => [k, sectorLabel(k)] as const)];
const chips: readonly [Valuation, string][] = [
  ['all', 'ALLE'],
  ['cheap', 'GÜNSTIGER ALS SEKTOR'],
  ['fair', 'FAIR'],
  ['expensive', 'TEURER ALS SEKTOR'],
];
const columns: readonly [string, SortColumn | null][] = [
  ['TITEL', null],
  ['SEKTOR', null],
  ['KURS', 'price'],
  ['HEUTE', 'change1d'],
  ['5 TAGE', 'change5d'],
  ['BÖRSENWERT', 'marketCap'],
  ['KGV', 'pe'],
  ['VS. SEKTOR', 'vsSector'],
  ['DIVIDENDE', 'dividendYield'],
];

export default function ScreenerPage() {
  const [draft, setDraft] = useState<ScreenerFilter>(defaultFilter);
  const [applied, setApplied] = useState<ScreenerFilter>(defaultFilter);
  const [valuation, setValuation] = useState<Valuation>('all');
  const [sort, setSort] = useState<ColumnSort | null>(null);
  const [open, setOpen] = useState<string | null>(null);
  const signedIn = useSignedIn();
  const params = useMemo(() => screenerParams(applied), [applied]);
  const key = signedIn ? `screener:${JSON.stringify(params)}` : null;
  const result = remoteData<readonly ScreenerRow[]>(key, () => researchApi.screener(params));
  const rows = useMemo(
    () => sortRows(valuationFilter(withSectorValuation(result.error ? [] : (result.data ?? [])), valuation), sort),
    [result.data, result.error, valuation, sort],
  );
  const problem = filterProblem(draft);
  const set = (field: keyof ScreenerFilter) => (value: string) => setDraft((d) => ({ ...d, [field]: value }));
  const applyBoth = (f: ScreenerFilter) => {
    setDraft(f);
    setApplied(f);
  };

  const exportCsv = () =>
    void exportFile({ defaultName: `screener-${today()}.csv`, ext: 'csv', filterName: 'CSV', content: screenerCsv(rows), success: 'Export gespeichert' });

  return (
    <MarketPage eyebrow="Research" title="Screener">
      <div className="mk-chips">
        {presets.map((p) => (
          <button key={p.name} type="button" className="mk-chip" onClick={() => applyBoth({ ...defaultFilter, ...p.fields })}>
            {p.name}
          </button>
        ))}
      </div>
      <div className="mk-form">
        <ChoiceField label="Börse" value={draft.exchange} options={exchanges} onChange={set('exchange')} />
        <ChoiceField label="Sektor" value={draft.sector} options={sectorChoices} onChange={set('sector')} />
        <ChoiceField label="Typ" value={draft.type} options={types} onChange={set('type')} />
        <NumberField label="Börsenwert ab (Mrd.)" value={draft.minCap} onChange={set('minCap')} />
        <NumberField label="KGV bis" value={draft.maxPe} onChange={set('maxPe')} />
        <NumberField label="Dividende ab (%)" value={draft.minYield} onChange={set('minYield')} />
        <ChoiceField label="Sortierung" value={draft.sort} options={sorts} onChange={set('sort')} />
        <Button variant="primary" disabled={problem !== null} onClick={() => setApplied(draft)}>
          Filtern
        </Button>
        <Button variant="ghost" onClick={() => applyBoth(defaultFilter)}>
          Zurücksetzen
        </Button>
      </div>
      {problem && <p className="mk-error">{problem}</p>}
      <div className="mk-chips">
        {chips.map(([v, l]) => (
          <button key={v} type="button" className={`mk-chip${valuation === v ? ' active' : ''}`} onClick={() => setValuation(v)}>
            {l}
          </button>
        ))}
      </div>
      <Section
        title={result.loading ? 'Suche …' : `${rows.length} Treffer`}
        right={
          rows.length > 0 && (
            <Button small onClick={exportCsv}>
              CSV
            </Button>
          )
        }
      >
        {result.error ? (
          <p className="mk-error">{result.error}</p>
        ) : !result.loading && rows.length === 0 ? (
          <MutedNote text="Keine Titel erfüllen alle Filter. Lockern Sie einen Filter." />
        ) : (
          <ResultTable rows={rows} sort={sort} onSort={(c) => setSort((s) => nextSort(s, c))} open={open} onToggle={(s) => setOpen((o) => (o === s ? null : s))} />
        )}
      </Section>
      <MutedNote text="«vs. Sektor»: KGV im Vergleich zum Median der Titel desselben Sektors in dieser Liste. Gold = günstiger, Rot = teurer. Ein tiefes KGV ist kein Kaufsignal." />
    </MarketPage>
  );
}

function NumberField({ label, value, onChange }: { readonly label: string; readonly value: string; readonly onChange: (value: string) => void }) {
  return (
    <Field label={label}>
      <TextInput value={value} onChange={(e) => onChange(e.target.value)} inputMode="decimal" />
    </Field>
  );
}

function ChangeCell({ value }: { readonly value: number | null | undefined }) {
  const known = typeof value === 'number' && Number.isFinite(value);
  return <span className={known ? (value >= 0 ? 'tone-up' : 'tone-down') : 'tone-muted'}>{changeText(value)}</span>;
}

function VsSector({ value }: { readonly value: number | undefined }) {
  if (value === undefined) return <span className="tone-muted">{DASH}</span>;
  const text = `${value > 0 ? '+' : '\u2212'}${formatNumber(Math.abs(value) * 100, 0)} %`;
  const tone = value < -0.15 ? 'mk-gold' : value > 0.15 ? 'tone-down' : undefined;
  return (
    <span className={tone} title="KGV im Vergleich zum Median des Sektors in dieser Liste">
      {text}
    </span>
  );
}

function ResultTable({
  rows,
  sort,
  onSort,
  open,
  onToggle,
}: {
  readonly rows: readonly ScreenerResultRow[];
  readonly sort: ColumnSort | null;
  readonly onSort: (c: SortColumn) => void;
  readonly open: string | null;
  readonly onToggle: (symbol: string) => void;
}) {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const firstList = useAppStore((s) => s.watchlists[0]);
  const toggleWatchSymbol = useAppStore((s) => s.toggleWatchSymbol);
  const toast = useAppStore((s) => s.toast);
  const addToList = (symbol: string) => {
    if (!firstList) return;
    if (firstList.symbols.some((s) => s.toUpperCase() === symbol.toUpperCase())) {
      toast('Bereits in der Watchlist');
      return;
    }
    toggleWatchSymbol(firstList.id, symbol);
    toast(`Zu „${firstList.name}“ hinzugefügt`);
  };
  return (
    <table className="mk-table mk-screener" data-testid="screener-table">
      <thead>
        <tr>
          {columns.map(([label, col], i) => {
            const active = col !== null && sort?.column === col;
            return (
              <th
                key={label}
                className={[i >= 2 ? 'num' : '', col ? 'sortable' : '', active ? 'active' : ''].join(' ')}
                onClick={col ? () => onSort(col) : undefined}
              >
                {label}
                {active ? (sort.desc ? ' ↓' : ' ↑') : ''}
              </th>
            );
          })}
          <th />
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => (
          <ScreenerLine
            key={r.symbol}
            row={r}
            open={open === r.symbol}
            onToggle={() => onToggle(r.symbol)}
            onOpen={() => openSecurity(r.symbol)}
            listName={firstList?.name}
            onAdd={() => addToList(r.symbol)}
          />
        ))}
      </tbody>
    </table>
  );
}

function ScreenerLine({
  row: r,
  open,
  onToggle,
  onOpen,
  listName,
  onAdd,
}: {
  readonly row: ScreenerResultRow;
  readonly open: boolean;
  readonly onToggle: () => void;
  readonly onOpen: () => void;
  readonly listName?: string;
  readonly onAdd: () => void;
}) {
  return (
    <>
      <tr data-symbol={r.symbol}>
        <td onClick={onOpen}>
          <div className="mk-name">{r.name}</div>
          <div className="mk-sub" translate="no">
            {[r.symbol, r.currency].filter(Boolean).join(' · ')}
          </div>
        </td>
        <td>{sectorLabel(r.sector)}</td>
        <td className="num">{formatPrice(r.price)}</td>
        <td className="num">
          <ChangeCell value={r.change1d} />
        </td>
        <td className="num">
          <ChangeCell value={r.change5d} />
        </td>
        <td className="num">{formatLarge(r.marketCap)}</td>
        <td className="num">{typeof r.pe === 'number' && Number.isFinite(r.pe) ? formatNumber(r.pe, 1) : DASH}</td>
        <td className="num">
          <VsSector value={r.vsSector} />
        </td>
        <td className="num">
          {typeof r.dividendYield === 'number' && Number.isFinite(r.dividendYield) ? `${formatNumber(r.dividendYield * 100, 2)} %` : DASH}
        </td>
        <td className="mk-actions">
          <button type="button" className="mk-link" onClick={onToggle} aria-expanded={open}>
            Details
          </button>
          {listName !== undefined && (
            <button type="button" className="mk-link" onClick={onAdd}>
              {`Zu „${listName}“ hinzufügen`}
            </button>
          )}
        </td>
      </tr>
      {open && (
        <tr className="mk-detail">
          <td colSpan={10}>
            <ScreenerDetail symbol={r.symbol} />
          </td>
        </tr>
      )}
    </>
  );
}

function ScreenerDetail({ symbol }: { readonly symbol: string }) {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const go = useAppStore((s) => s.go);
  const signedIn = useSignedIn();
  const profile = remoteData<Profile>(signedIn ? `profile:${symbol}` : null, () => marketApi.profile(symbol));
  const news = remoteData<readonly NewsItem[]>(signedIn ? `news3:${symbol}` : null, () => marketApi.news([symbol], 3), 300_000);
  const p = profile.data;
  const ratings = p?.ratings;
  const description = p?.description;
  return (
    <div className="mk-detail-body">
      <div>
        <p>{description ? description.slice(0, 260) : '…'}</p>
        {typeof ratings?.targetPrice === 'number' && (
          <p className="mk-sub">
            {`Kursziel der Analysten ${formatPrice(ratings.targetPrice)} · ${(ratings.strongBuy ?? 0) + (ratings.buy ?? 0)} Kaufen, ${ratings.hold ?? 0} Halten, ${
              (ratings.sell ?? 0) + (ratings.strongSell ?? 0)
            } Verkaufen`}
          </p>
        )}
        <div className="mk-tabs-row">
          <Button small onClick={() => openSecurity(symbol)}>
            Titelseite →
          </Button>
          <Button small onClick={() => go('compare')}>
            Vergleichen →
          </Button>
        </div>
      </div>
      <NewsList items={news.data} loading={news.loading} compact />
    </div>
  );
}
