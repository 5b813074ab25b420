// The tabs of the business portfolio page. Every figure comes from the valuation and the engines;
// these views only lay them out.
import { Trash2 } from 'lucide-react';
import type { NewsItem } from '../charts/market-data';
import type { Candle } from '../charts/market-types';
import { PriceChart } from '../charts/chart/PriceChart';
import { formatDate, formatNumber, formatPercent, formatPrice, formatQuantity } from '../core/format';
import { confirmAction, IconButton, Section, TextInput } from '../core/kit';
import { useAppStore } from '../core/store';
import type { Position } from '../core/types';
import { instrumentTypeLabel } from '../markets/market-format';
import { MutedNote, NewsList, ProportionBar } from '../markets/widgets';
import { readTargets, type RebalanceRow } from '../wealth/rebalancing';
import { RebalancingView } from '../wealth/rebalancing-view';
import { decimal } from '../wealth/numbers';
import { datedEntries } from './cost-basis';
import { quoteOf, quotePrice, type QuoteSource } from './fx';
import { allocation, dayNarrative, fxEffectOf, movers, periodContribution, regionOf, signedAmount } from './portfolio-figures';
import { deltaShares } from './risk';
import type { PositionRow, Valuation } from './valuation';

export interface PortfolioData {
  readonly positions: readonly Position[];
  readonly currency: string;
  readonly valuation: Valuation;
  readonly quotes: QuoteSource;
  readonly series: readonly Candle[];
  readonly seriesLoading: boolean;
  readonly benchmark: string;
  readonly setBenchmark: (symbol: string) => void;
  readonly benchCandles: readonly Candle[] | undefined;
  readonly range: Range;
  readonly setRange: (range: Range) => void;
  readonly rangeHistories: Readonly<Record<string, readonly Candle[]>>;
  readonly yearHistories: Readonly<Record<string, readonly Candle[]>>;
  readonly yearLoading: boolean;
  readonly news: readonly NewsItem[];
  readonly newsLoading: boolean;
  readonly rateText: string;
  readonly setRateText: (text: string) => void;
  readonly edit: (p: Position) => void;
  readonly create: () => void;
}

export type Range = '1m' | '3m' | '1y' | '5y';

const DASH = '\u2013';
const BENCHMARK_COLOR = '#8fa3bf';
const RANGES: readonly { value: Range; label: string }[] = [
  { value: '1m', label: '1M' },
  { value: '3m', label: '3M' },
  { value: '1y', label: '1J' },
  { value: '5y', label: '5J' },
];
export const BENCHMARK_CHOICES: readonly { symbol: string; label: string }[] = [
  { symbol: 'SSMI.INDX', label: 'SMI' },
  { symbol: 'VT.US', label: 'Welt (VT)' },
  { symbol: 'GSPC.INDX', label: 'S&P 500' },
];

const tone = (v: number | undefined) => (v === undefined ? '' : v >= 0 ? 'pf-up' : 'pf-down');
const whole = (v: number | undefined) => (v === undefined || !Number.isFinite(v) ? DASH : formatNumber(v, 0));

function Segmented<V extends string>({ value, options, onChange, label }: { value: V; options: readonly { value: V; label: string }[]; onChange: (v: V) => void; label: string }) {
  return (
    <div className="pf-segmented" role="group" aria-label={label}>
      {options.map((o) => (
        <button key={o.value} type="button" className={o.value === value ? 'active' : ''} aria-pressed={o.value === value} onClick={() => onChange(o.value)}>
          {o.label}
        </button>
      ))}
    </div>
  );
}

export function Narrative({ data, large }: { data: PortfolioData; large?: boolean }) {
  const { rows, totals } = data.valuation;
  if (!rows.some((r) => r.value !== undefined)) return null;
  const sentences = dayNarrative(rows, totals.dayChange, totals.dayChangePct, data.currency, data.quotes);
  return (
    <p className={large ? 'pf-narrative large' : 'pf-narrative'} data-testid="pf-narrative">
      {sentences.map((s, i) => (
        <span key={i}>
          {i > 0 ? ' ' : ''}
          {s}
        </span>
      ))}
    </p>
  );
}

export function OverviewTab({ data }: { data: PortfolioData }) {
  const { rows, totals } = data.valuation;
  const benchLabel = BENCHMARK_CHOICES.find((b) => b.symbol === data.benchmark)?.label ?? '';
  const compare =
    data.benchmark && data.benchCandles && data.benchCandles.length > 0
      ? [{ symbol: data.benchmark, label: benchLabel, candles: data.benchCandles, color: BENCHMARK_COLOR }]
      : undefined;
  const lists = [
    { title: 'Anlageklasse', key: (r: PositionRow) => instrumentTypeLabel(r.position.type) || r.position.type || 'Andere' },
    { title: 'Währung', key: (r: PositionRow) => r.position.currency },
    { title: 'Region', key: (r: PositionRow) => regionOf(r.position) },
  ];
  return (
    <>
      <Narrative data={data} />
      <Section
        title="Entwicklung"
        right={
          <div className="pf-controls">
            <select className="input pf-select" aria-label="Vergleich" value={data.benchmark} onChange={(e) => data.setBenchmark(e.target.value)}>
              {BENCHMARK_CHOICES.map((b) => (
                <option key={b.symbol} value={b.symbol}>{`vs. ${b.label}`}</option>
              ))}
              <option value="">Ohne Vergleich</option>
            </select>
            <Segmented value={data.range} options={RANGES} onChange={data.setRange} label="Zeitraum" />
          </div>
        }
      >
        {data.seriesLoading && data.series.length === 0 ? (
          <MutedNote text="Lade Verlauf …" />
        ) : (
          <PriceChart candles={data.series} indicators={[]} mode="area" interval="1d" height={300} mainLabel="Portfolio" compare={compare} viewKey={`pf ${data.range} ${data.benchmark}`} />
        )}
        <MutedNote text={`Wert des Bestands über die Zeit zu aktuellen Wechselkursen in ${data.currency}; Optionen nicht enthalten. Mit Vergleich in Prozent.`} />
      </Section>
      <div className="pf-allocations">
        {lists.map((l) => (
          <Section key={l.title} title={`Nach ${l.title}`}>
            {allocation(rows, l.key, totals.value).map((a) => (
              <div className="pf-alloc-line" key={a.key}>
                <span translate={l.title === 'Währung' ? 'no' : undefined}>{a.key}</span>
                <ProportionBar value={a.share ?? 0} />
                <span className="num">{a.share === null ? DASH : formatPercent(a.share, 0)}</span>
              </div>
            ))}
          </Section>
        ))}
      </div>
      <Section title="News zu Ihren Positionen">
        <NewsList items={data.news} loading={data.newsLoading} compact />
      </Section>
    </>
  );
}

export function PositionsTab({ data }: { data: PortfolioData }) {
  const { rows, totals } = data.valuation;
  const openSecurity = useAppStore((s) => s.openSecurity);
  const deletePosition = useAppStore((s) => s.deletePosition);
  const remove = async (p: Position) => {
    if (await confirmAction('Position löschen?', `${p.name} und alle erfassten Transaktionen werden entfernt.`, 'Löschen')) deletePosition(p.id);
  };
  return (
    <table className="pf-table">
      <thead>
        <tr>
          <th>TITEL</th>
          <th className="num">ANZAHL</th>
          <th className="num">Ø EINSTAND</th>
          <th className="num">KURS</th>
          <th className="num">{`WERT ${data.currency}`}</th>
          <th className="num">HEUTE</th>
          <th className="num">G/V</th>
          <th className="num">ANTEIL</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => {
          const p = r.position;
          const sub =
            r.kind === 'option'
              ? `${p.option!.underlying} · Option`
              : r.kind === 'manual'
                ? `${p.type} · manuell bewertet`
                : [p.symbol, instrumentTypeLabel(p.type)].filter(Boolean).join(' · ');
          const weight = r.value && totals.value ? r.value / totals.value : undefined;
          return (
            <tr key={p.id} data-symbol={p.symbol}>
              <td>
                <button type="button" className="link-button pf-name" translate="no" onClick={() => (r.kind === 'listed' ? openSecurity(p.symbol) : data.edit(p))}>
                  {p.name}
                </button>
                <div className="pf-symbol">{`${sub} · ${p.currency}`}</div>
              </td>
              <td className="num" data-figure="qty">
                {formatQuantity(r.qty)}
              </td>
              <td className="num" data-figure="avg">
                {formatPrice(r.avg)}
              </td>
              <td className="num">{formatPrice(r.price)}</td>
              <td className="num" data-figure="value">
                {whole(r.value)}
              </td>
              <td className={`num ${tone(r.dayChange)}`}>{r.dayChange ? signedAmount(r.dayChange) : DASH}</td>
              <td className={`num ${tone(r.plPct)}`}>{formatPercent(r.plPct, 1, true)}</td>
              <td className="num">{weight === undefined ? DASH : `${formatNumber(weight * 100, 1)} %`}</td>
              <td className="pf-actions">
                <IconButton label="Position löschen" onClick={() => void remove(p)}>
                  <Trash2 size={14} />
                </IconButton>
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

export function RebalanceTab({ data, targets, onTargets }: { data: PortfolioData; targets: unknown; onTargets: (t: Record<string, number>) => void }) {
  const rows: RebalanceRow[] = data.valuation.rows
    .filter((r) => r.kind !== 'option')
    .map((r) => ({
      key: r.position.id,
      name: r.position.name,
      symbol: r.position.symbol,
      value: r.value ?? 0,
      price: r.price,
      rate: r.rate ?? 0,
      fractional: /crypto/i.test(`${r.position.type} ${r.position.symbol}`) || r.position.symbol.toUpperCase().endsWith('.CC'),
    }));
  return (
    <Section title="Zielgewichte und Vorschläge">
      <RebalancingView rows={rows} cash={0} currency={data.currency} targets={readTargets(targets)} onTargets={onTargets} />
    </Section>
  );
}

export function WhyTab({ data }: { data: PortfolioData }) {
  const { rows } = data.valuation;
  const moved = movers(rows);
  const largest = Math.max(1, ...moved.map((r) => Math.abs(r.dayChange!)));
  const foreign = rows.some((r) => r.position.currency !== data.currency);
  const contributions = periodContribution(rows, data.rangeHistories);
  const leaders = new Set(moved.slice(0, 3).map((r) => r.position.symbol.toUpperCase()));
  const explaining = data.news.filter((n) => (n.symbols ?? []).some((s) => leaders.has(s.toUpperCase())));
  const rangeLabel = data.range.toUpperCase();
  return (
    <>
      <Narrative data={data} large />
      <Section title={`Beitrag heute (${data.currency})`}>
        {moved.map((r) => {
          const share = Math.abs(r.dayChange!) / largest;
          return (
            <div className="pf-contrib" key={r.position.id}>
              <span translate="no">{r.position.name}</span>
              <span className="pf-contrib-bar">
                <span className={r.dayChange! >= 0 ? 'gain' : 'loss'} style={{ width: `${share * 50}%` }} />
              </span>
              <span className={`num ${tone(r.dayChange)}`}>{signedAmount(r.dayChange!)}</span>
            </div>
          );
        })}
        {foreign && (
          <div className="pf-contrib">
            <span>davon Wechselkurse</span>
            <span />
            <span className="num">{`${signedAmount(fxEffectOf(rows, data.currency))} ${data.currency}`}</span>
          </div>
        )}
      </Section>
      <Section
        title={`Beitrag im Zeitraum ${rangeLabel} (${data.currency})`}
        right={<Segmented value={data.range} options={RANGES.slice(0, 3)} onChange={data.setRange} label="Zeitraum" />}
      >
        {contributions.map((c) => (
          <div className="pf-contrib" key={c.row.position.id}>
            <span translate="no">{c.row.position.name}</span>
            <span className={`num ${tone(c.percent)}`}>{formatPercent(c.percent, 1, true)}</span>
            <span className={`num ${tone(c.amount)}`}>{signedAmount(c.amount)}</span>
          </div>
        ))}
      </Section>
      <Section title="Was die Bewegung erklären könnte">
        <NewsList items={explaining} loading={data.newsLoading} />
      </Section>
    </>
  );
}

const underlyingPrice = (r: PositionRow, quotes: QuoteSource) => quotePrice(quoteOf(quotes, r.position.option!.underlying));

function inTheMoney(r: PositionRow, quotes: QuoteSource): boolean {
  const terms = r.position.option!;
  const spot = underlyingPrice(r, quotes);
  if (spot === undefined) return false;
  return terms.right === 'call' ? spot > terms.strike : spot < terms.strike;
}

export function OptionsTab({ data }: { data: PortfolioData }) {
  const { rows } = data.valuation;
  const options = rows.filter((r) => r.kind === 'option');
  const manual = rows.filter((r) => r.kind === 'manual');
  const exposure = options.reduce((s, r) => s + deltaShares(r), 0);
  return (
    <>
      <Section
        title="Optionen"
        right={
          <label className="pf-rate">
            Zins für Bewertung <TextInput className="pf-rate-input" value={data.rateText} onChange={(e) => data.setRateText(e.target.value)} aria-label="Zins für Bewertung" /> %
          </label>
        }
      >
        {options.length === 0 ? (
          <MutedNote text="Noch keine Optionen erfasst." />
        ) : (
          <>
            <table className="pf-table">
              <thead>
                <tr>
                  <th>KONTRAKT</th>
                  <th className="num">BASIS</th>
                  <th className="num">TAGE</th>
                  <th className="num">VOLA</th>
                  <th className="num">WERT</th>
                  <th className="num">INNERER</th>
                  <th className="num">DELTA</th>
                  <th className="num">GAMMA</th>
                  <th className="num">THETA/T</th>
                  <th className="num">VEGA</th>
                </tr>
              </thead>
              <tbody>
                {options.map((r) => {
                  const t = r.position.option!;
                  return (
                    <tr key={r.position.id}>
                      <td>
                        <button type="button" className="link-button pf-name" translate="no" onClick={() => data.edit(r.position)}>
                          {r.position.name}
                        </button>
                        <div className="pf-symbol">{`${formatQuantity(r.qty)} × ${t.multiplier} · Strike ${formatPrice(t.strike)} · ${inTheMoney(r, data.quotes) ? 'im Geld' : 'aus dem Geld'}`}</div>
                      </td>
                      <td className="num">{formatPrice(underlyingPrice(r, data.quotes))}</td>
                      <td className="num">{r.opt ? formatNumber(r.opt.days, 0) : DASH}</td>
                      <td className="num">{r.sigma === undefined ? DASH : formatPercent(r.sigma, 0)}</td>
                      <td className="num">{formatPrice(r.opt?.price)}</td>
                      <td className="num">{formatPrice(r.opt?.intrinsic)}</td>
                      <td className="num">{r.opt ? decimal(r.opt.delta, 2) : DASH}</td>
                      <td className="num">{r.opt ? decimal(r.opt.gamma, 4) : DASH}</td>
                      <td className="num pf-down">{r.opt ? decimal(r.opt.theta, 3) : DASH}</td>
                      <td className="num">{r.opt ? decimal(r.opt.vega, 3) : DASH}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            <MutedNote
              text={`Theoretischer Wert nach Black-Scholes mit der historischen Volatilität des Basiswerts (1 Jahr). Werte je Aktie; Positionswert = Wert × Kontrakte × Multiplikator. Delta-Exposure gesamt: ${formatNumber(exposure, 0)} Aktien.`}
            />
          </>
        )}
      </Section>
      <Section title="Private Anlagen">
        {manual.length === 0 ? (
          <MutedNote text="Private Equity, Darlehen, Festgelder oder Direktbeteiligungen erfassen und manuell bewerten." />
        ) : (
          manual.map((r) => {
            const first = datedEntries(r.position)[0];
            const sub = [`${r.position.type} · seit ${first ? formatDate(first.date) : DASH}`, r.position.note].filter(Boolean).join(' · ');
            return (
              <div className="pf-private" key={r.position.id}>
                <div>
                  <div className="pf-name" translate="no">
                    {r.position.name}
                  </div>
                  <div className="pf-symbol">{sub}</div>
                </div>
                <span className="num">{`${whole(r.invested)} ${data.currency}`}</span>
                <span className="num">{`${whole(r.value)} ${data.currency}`}</span>
                <span className={`num ${tone(r.plPct)}`}>{formatPercent(r.plPct, 1, true)}</span>
                <span translate="no">{r.position.currency}</span>
                <button type="button" className="btn ghost small" onClick={() => data.edit(r.position)}>
                  Bewertung ändern
                </button>
              </div>
            );
          })
        )}
        <div className="pf-private-add">
          <button type="button" className="btn outline" onClick={data.create}>
            Option oder private Anlage erfassen
          </button>
        </div>
      </Section>
    </>
  );
}

export function TransactionsTab({ data }: { data: PortfolioData }) {
  const deletePositionTx = useAppStore((s) => s.deletePositionTx);
  const entries = data.positions
    .flatMap((p, pi) => p.txs.map((tx, ti) => ({ p, tx, order: pi * 100_000 + ti })))
    .sort((a, b) => (a.tx.date < b.tx.date ? 1 : a.tx.date > b.tx.date ? -1 : a.order - b.order));
  return (
    <div className="pf-tx-list">
      {entries.map(({ p, tx }) => {
        const m = p.option ? p.option.multiplier : 1;
        const amount = tx.quantity * tx.price * m + tx.fee;
        return (
          <div className="pf-tx" key={tx.id} data-testid="pf-tx">
            <span className="pf-tx-date">{formatDate(tx.date, 'd. MMM yy')}</span>
            <span className={tx.type === 'buy' ? 'pf-up' : 'pf-down'}>{tx.type === 'buy' ? 'KAUF' : 'VERKAUF'}</span>
            <span translate="no">{p.name}</span>
            <span className="num">{`${formatQuantity(tx.quantity)} × ${formatPrice(tx.price)} ${p.currency}`}</span>
            <span className="num">{`${formatNumber(amount, 2)} ${p.currency}`}</span>
            <IconButton label="Eintrag löschen" onClick={() => deletePositionTx(p.id, tx.id)}>
              <Trash2 size={14} />
            </IconButton>
          </div>
        );
      })}
    </div>
  );
}
