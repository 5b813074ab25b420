// The comparison page: up to five securities side by side, their course in percent, key
// figures with the best value of each row marked, and their news.
import { useMemo, useState } from 'react';
import { X } from 'lucide-react';
import { PageHeader, Section } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { DASH, largeText, numText, pctText } from '../../markets/research/figure-text';
import type { FundamentalsData } from '../../markets/research/research-types';
import { DemoDataBadge, MarketDataSignInPrompt, MutedNote, NewsList, SecuritySearch } from '../../markets/widgets';
import { PriceChart } from '../chart/PriceChart';
import { compareColors, chartTheme } from '../chart/theme';
import type { CompareSeries } from '../chart/types';
import { bestMarks, compareSections, type CompareInput, type RowFormat } from '../compare-rows';
import { Segmented } from '../controls';
import { marketApi, researchApi, type NewsItem, type Profile } from '../market-data';
import { historyFeed, quoteFeed, remoteData, useSignedIn } from '../remote-data';
import './compare-page.css';

const MAX_SYMBOLS = 5;
const NEWS_REFRESH_MS = 300_000;
const ranges = [
  { value: '3m', label: '3M' },
  { value: '1y', label: '1J' },
  { value: '5y', label: '5J' },
  { value: 'max', label: 'Max' },
];
const colorOf = (i: number) => (i === 0 ? chartTheme.gold : compareColors[(i - 1) % compareColors.length]);

export default function ComparePage() {
  const signedIn = useSignedIn();
  return (
    <div className="compare-page">
      <PageHeader eyebrow="Research" title="Vergleich" actions={signedIn ? <DemoDataBadge /> : undefined} />
      {signedIn ? <Comparison /> : <MarketDataSignInPrompt />}
    </div>
  );
}

interface Details {
  readonly profile?: Profile;
  readonly fundamentals?: FundamentalsData;
}

function formatValue(v: number | undefined, format: RowFormat): string {
  if (v === undefined) return DASH;
  switch (format.kind) {
    case 'number':
      return numText(v, format.decimals);
    case 'percent':
      return pctText(v, format.decimals, format.signed);
    case 'large':
      return largeText(v);
    case 'count':
      return numText(v, 0);
  }
}

function Comparison() {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const [symbols, setSymbols] = useState<readonly string[]>(['NESN.SW', 'NOVN.SW', 'ROG.SW']);
  const [range, setRange] = useState('1y');
  const joined = symbols.join(',');

  const quotes = quoteFeed(symbols, 30_000, 'cmp-q');
  const details = remoteData<readonly Details[]>(symbols.length > 0 ? `cmp-details:${joined}` : null, () =>
    Promise.all(
      symbols.map(async (s) => {
        // A missing profile or set of fundamentals counts as none; the other figures still show.
        const [profile, fundamentals] = await Promise.all([
          marketApi.profile(s).catch(() => undefined),
          researchApi.fundamentals(s).then(
            (f) => f as FundamentalsData,
            () => undefined,
          ),
        ]);
        return { profile, fundamentals };
      }),
    ),
  );
  const histories = historyFeed(symbols, range, 'cmp-h');
  const news = remoteData<readonly (readonly NewsItem[])[]>(
    symbols.length > 0 ? `cmp-news:${joined}` : null,
    () => Promise.all(symbols.map((s) => marketApi.news([s], 4).catch(() => [] as NewsItem[]))),
    NEWS_REFRESH_MS,
  );

  const first = symbols[0];
  const mainCandles = (first && histories.data?.[first]) || [];
  const series = useMemo<readonly CompareSeries[]>(
    () => symbols.slice(1).map((s, i) => ({ symbol: s, candles: histories.data?.[s] ?? [], color: colorOf(i + 1) })),
    [symbols, histories.data],
  );
  const inputs: readonly CompareInput[] = symbols.map((s, i) => ({ quote: quotes.get(s), ...(details.data?.[i] ?? {}) }));
  const add = (s: string) => {
    if (symbols.length < MAX_SYMBOLS && !symbols.some((x) => x.toUpperCase() === s.toUpperCase())) setSymbols([...symbols, s]);
  };
  const columns = `200px repeat(${Math.max(1, symbols.length)}, minmax(0, 1fr))`;

  return (
    <>
      <div className="compare-symbols">
        {symbols.map((s, i) => (
          <span key={s} className="chip">
            <span className="swatch" style={{ background: colorOf(i) }} />
            <span translate="no">{s}</span>
            <button type="button" title={`${s} entfernen`} aria-label={`${s} entfernen`} onClick={() => setSymbols(symbols.filter((x) => x !== s))}>
              <X size={11} />
            </button>
          </span>
        ))}
        {symbols.length < MAX_SYMBOLS && <SecuritySearch placeholder="Titel hinzufügen (bis 5)" onPick={(r) => add(r.symbol)} />}
      </div>
      {symbols.length === 0 ? (
        <MutedNote text="Fügen Sie oben Titel hinzu, um sie nebeneinander zu vergleichen." />
      ) : (
        <>
          <Section title="Verlauf in Prozent" right={<Segmented label="Zeitraum" value={range} options={ranges} onChange={setRange} />}>
            {mainCandles.length === 0 ? (
              <MutedNote text={histories.loading ? 'Lade Verlauf …' : 'Keine Kursdaten'} />
            ) : (
              <div className="compare-chart">
                <PriceChart
                  candles={mainCandles}
                  indicators={[]}
                  mode="line"
                  compare={series}
                  mainLabel={first}
                  height={320}
                  interval={range === '5y' || range === 'max' ? '1w' : '1d'}
                  viewKey={`${joined} ${range}`}
                />
              </div>
            )}
          </Section>
          <div className="compare-table" style={{ gridTemplateColumns: columns }}>
            <span />
            {symbols.map((s, i) => (
              <div key={s} className="compare-head">
                <button type="button" className="name" translate="no" onClick={() => openSecurity(s)}>
                  {details.data?.[i]?.profile?.name || s}
                </button>
                <div className="sub" translate="no">
                  {`${s} · ${details.data?.[i]?.profile?.sector || DASH}`}
                </div>
              </div>
            ))}
          </div>
          {details.loading && !details.data ? (
            <MutedNote text="Lade Kennzahlen …" />
          ) : (
            compareSections.map((section) => (
              <Section key={section.title} title={section.title}>
                {section.rows.map((row) => {
                  const values = inputs.map(row.value);
                  const marks = bestMarks(values, row.best);
                  return (
                    <div key={row.label} className="compare-table row" style={{ gridTemplateColumns: columns }} data-row={row.label}>
                      <span className="label">{row.label}</span>
                      {values.map((v, i) => (
                        <span key={symbols[i]} className={marks[i] ? 'best' : undefined}>
                          {formatValue(v, row.format)}
                        </span>
                      ))}
                    </div>
                  );
                })}
              </Section>
            ))
          )}
          <MutedNote text="Gold markiert den besten Wert der Zeile (bei Bewertungskennzahlen der tiefste positive)." />
          <Section title="News">
            <div className="compare-news" style={{ gridTemplateColumns: `repeat(${symbols.length}, minmax(0, 1fr))` }}>
              {symbols.map((s, i) => (
                <div key={s}>
                  <div className="eyebrow-label" translate="no">
                    {s}
                  </div>
                  <NewsList items={news.data?.[i]} loading={news.loading} compact />
                </div>
              ))}
            </div>
          </Section>
        </>
      )}
    </>
  );
}
