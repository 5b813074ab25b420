// "Weltmärkte": indices, today's sectors, the biggest movers and the commodity, currency and crypto cards.
import { useMemo } from 'react';
import { researchApi, type ScreenerRow } from '../../charts/market-data';
import { historyFeed, quoteFeed, remoteData } from '../../charts/remote-data';
import { formatLarge, formatPrice } from '../../core/format';
import { Section } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { figuresOf } from '../instrument-rows';
import { overviewCards, sectorLabel, worldIndices } from '../instruments';
import { changeText, InstrumentTable, MarketPage } from '../overview-view';
import { biggestMovers, sectorHeatmap, stocksWithChange, tileOpacity } from '../sector-heatmap';
import { MutedNote, QuoteChange, SecuritySearch } from '../widgets';
import { WatchlistsPanel } from '../watchlists-panel';

const indexSymbols = worldIndices.map((i) => i.symbol);
const cardSymbols = overviewCards.flatMap((c) => c.items.map((i) => i.symbol));
const SCREENER_QUERY = { limit: 100, sort: 'marketCap.desc' } as const;

export default function MarketsPage() {
  const business = useAppStore((s) => s.settings.edition === 'business');
  const openSecurity = useAppStore((s) => s.openSecurity);
  return (
    <MarketPage eyebrow="Märkte" title="Weltmärkte" signedOutTitle="Märkte">
      <SecuritySearch autoFocus hotkey onPick={(r) => openSecurity(r.symbol)} />
      <Indices />
      <Sectors />
      <Cards business={business} />
      {!business && (
        <Section title="Watchlists">
          <WatchlistsPanel />
        </Section>
      )}
    </MarketPage>
  );
}

function Indices() {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const quotes = quoteFeed(indexSymbols, 30_000, 'mk-idx');
  const histories = historyFeed(indexSymbols, '1y', 'mk-idx');
  const figures = useMemo(() => figuresOf(histories.data), [histories.data]);
  const rows = worldIndices.map((i) => ({
    symbol: i.symbol,
    name: i.name,
    sub: i.region,
    quote: quotes.get(i.symbol),
    figures: figures(i.symbol),
  }));
  return (
    <Section title="Indizes">
      <InstrumentTable
        heads={['INDEX', 'STAND', 'HEUTE', '1 MONAT', '1 JAHR', '12 MONATE']}
        columns={['price', 'today', 'month', 'whole', 'spark']}
        rows={rows}
        onPick={openSecurity}
      />
    </Section>
  );
}

function Sectors() {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const screener = remoteData<readonly ScreenerRow[]>('mk-screener', () => researchApi.screener(SCREENER_QUERY), 120_000);
  const rows = useMemo(() => (screener.error ? [] : (screener.data ?? [])), [screener.data, screener.error]);
  const stocks = useMemo(() => stocksWithChange(rows), [rows]);
  const tiles = useMemo(() => sectorHeatmap(rows), [rows]);
  const movers = useMemo(() => biggestMovers(rows), [rows]);
  const rising = stocks.filter((s) => s.change1d > 0).length;
  return (
    <>
      <Section title={`Sektoren heute · ${rising} von ${stocks.length} Aktien im Plus`}>
        {screener.loading && rows.length === 0 ? (
          <MutedNote text="Lade Sektoren …" />
        ) : (
          <div className="mk-heatmap" data-testid="heatmap">
            {tiles.map((t, i) => (
              <button
                type="button"
                key={t.sector}
                className={`mk-tile${i < 2 ? ' wide' : ''}`}
                style={{ background: `rgba(${t.change >= 0 ? '201,180,143' : '196,135,122'},${tileOpacity(t.change)})` }}
                onClick={() => openSecurity(t.largest)}
              >
                <span className="sector">{sectorLabel(t.sector)}</span>
                <span className="change">{changeText(t.change)}</span>
                <span className="meta">{`${t.rising} von ${t.count} im Plus · ${formatLarge(t.weight)}`}</span>
              </button>
            ))}
          </div>
        )}
      </Section>
      <div className="mk-grid two">
        <MoverList title="Grösste Gewinner" rows={movers.gainers} />
        <MoverList title="Grösste Verlierer" rows={movers.losers} />
      </div>
    </>
  );
}

function MoverList({ title, rows }: { readonly title: string; readonly rows: readonly (ScreenerRow & { change1d: number })[] }) {
  const openSecurity = useAppStore((s) => s.openSecurity);
  return (
    <Section title={title}>
      <div>
        {rows.map((r) => (
          <div key={r.symbol} className="mk-line" onClick={() => openSecurity(r.symbol)}>
            <div>
              <div className="mk-name">{r.name}</div>
              <div className="mk-sub" translate="no">
                {r.symbol}
              </div>
            </div>
            <div className="right">
              <div>{formatPrice(r.price)}</div>
              <div className={r.change1d >= 0 ? 'tone-up' : 'tone-down'}>{changeText(r.change1d)}</div>
            </div>
          </div>
        ))}
      </div>
    </Section>
  );
}

function Cards({ business }: { readonly business: boolean }) {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const go = useAppStore((s) => s.go);
  const quotes = quoteFeed(cardSymbols, 30_000, 'mk-cards');
  return (
    <div className="mk-grid three mk-section-gap">
      {overviewCards.map((card) => (
        <div key={card.title} className="mk-card" data-card={card.page}>
          <div className="mk-card-head">
            <span className="title">{card.title}</span>
            {business && (
              <button type="button" className="mk-link" onClick={() => go(card.page)}>
                Alle →
              </button>
            )}
          </div>
          {card.items.map((i) => {
            const q = quotes.get(i.symbol);
            return (
              <div key={i.symbol} className="mk-line" onClick={() => openSecurity(i.symbol)}>
                <span className="mk-name">{i.name}</span>
                <span className="right">
                  {formatPrice(q?.price || undefined)} <QuoteChange quote={q} />
                </span>
              </div>
            );
          })}
        </div>
      ))}
    </div>
  );
}
