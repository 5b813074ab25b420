// The charts page: one to four charts side by side, each pane's symbol, interval and range kept in
// the document, with the watchlists' symbols at hand.
import { useMemo, useState } from 'react';
import { formatPrice } from '../../core/format';
import { PageHeader } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { DemoDataBadge, MarketDataSignInPrompt, QuoteChange, SecuritySearch } from '../../markets/widgets';
import { ChartPanel } from '../ChartPanel';
import { chartLayouts, readChartLayout, readChartPanes, withPane, type ChartLayout, type ChartPane } from '../chart-settings';
import { Segmented } from '../controls';
import { quoteFeed, useSignedIn } from '../remote-data';
import './charts-page.css';

const MAX_LIST_SYMBOLS = 30;

export default function ChartsPage() {
  const signedIn = useSignedIn();
  if (!signedIn) {
    return (
      <div className="charts-page">
        <PageHeader eyebrow="Märkte" title="Charts" />
        <MarketDataSignInPrompt />
      </div>
    );
  }
  return <Charts />;
}

function Charts() {
  const settings = useAppStore((s) => s.settings);
  const current = useAppStore((s) => s.symbol);
  const watchlists = useAppStore((s) => s.watchlists);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const openSecurity = useAppStore((s) => s.openSecurity);
  const [active, setActive] = useState(0);

  const layout = readChartLayout(settings);
  const stored = useMemo(() => readChartPanes(settings, current), [settings, current]);
  // With one chart the first pane always follows the application's current symbol.
  const panes = layout.charts === 1 ? [{ ...stored[0], symbol: current }] : stored.slice(0, layout.charts);
  const activeIndex = Math.min(active, layout.charts - 1);
  const listSymbols = useMemo(() => [...new Set(watchlists.flatMap((w) => w.symbols))].slice(0, MAX_LIST_SYMBOLS), [watchlists]);
  const quoteSymbols = useMemo(() => [...new Set([...listSymbols, ...panes.map((p) => p.symbol)])], [listSymbols, panes]);
  const quotes = quoteFeed(quoteSymbols);

  const savePanes = (next: readonly ChartPane[]) => updateSettings({ chartPanes: next });
  const choose = (symbol: string) => {
    const index = layout.charts === 1 ? 0 : activeIndex;
    savePanes(withPane(stored, index, { symbol }));
    // The first pane is the application's current symbol: the page it opens, the chart it shows.
    if (index === 0) useAppStore.setState({ symbol: symbol.toUpperCase() });
  };
  const several = layout.charts > 1;
  const placeholder = several ? `Titel für Chart ${activeIndex + 1} wählen (Ctrl+K)` : 'Titel wechseln (Ctrl+K)';

  return (
    <div className="charts-page">
      <PageHeader eyebrow="Märkte · Charts" title="Charts" actions={<DemoDataBadge />} />
      <div className="charts-controls">
        <SecuritySearch hotkey placeholder={placeholder} onPick={(r) => choose(r.symbol)} />
        <span className="eyebrow-label">LAYOUT</span>
        <Segmented<ChartLayout> label="Layout" value={layout.value} options={chartLayouts} onChange={(v) => updateSettings({ chartLayout: v })} />
      </div>
      {several && (
        <div className="charts-open-row">
          <span className="eyebrow-label">{`In Chart ${activeIndex + 1} öffnen`}</span>
          {listSymbols.map((s) => (
            <button key={s} type="button" className="chip-btn" translate="no" onClick={() => choose(s)}>
              {s.split('.')[0]}
            </button>
          ))}
        </div>
      )}
      <div className={several ? 'charts-body' : 'charts-body single'}>
        <div className="charts-grid" style={{ gridTemplateColumns: `repeat(${layout.columns}, minmax(0, 1fr))` }}>
          {panes.map((pane, i) => {
            const quote = quotes.get(pane.symbol);
            return (
              <div
                key={`${i}:${pane.symbol}:${layout.value}`}
                className={several && i === activeIndex ? 'chart-cell active' : 'chart-cell'}
                data-pane={i + 1}
                onMouseDown={() => setActive(i)}
              >
                <div className="chart-head">
                  <span className="symbol" translate="no">
                    {pane.symbol}
                  </span>
                  <span className="price">{formatPrice(quote?.price || undefined)}</span>
                  <QuoteChange quote={quote} />
                  <span className="spacer" />
                  <button type="button" className="chip-btn" onClick={() => openSecurity(pane.symbol)}>
                    Titelseite →
                  </button>
                </div>
                <ChartPanel
                  symbol={pane.symbol}
                  compact={several}
                  baseHeight={layout.height}
                  defaultInterval={pane.interval}
                  defaultRange={pane.range}
                  onState={(state) => savePanes(withPane(stored, i, state))}
                />
              </div>
            );
          })}
        </div>
        {!several && (
          <aside className="charts-watch">
            <div className="eyebrow-label">Watchlists</div>
            {listSymbols.map((s) => {
              const q = quotes.get(s);
              return (
                <button key={s} type="button" className={s.toUpperCase() === current.toUpperCase() ? 'watch-row current' : 'watch-row'} onClick={() => choose(s)}>
                  <span className="sym" translate="no">
                    {s.split('.')[0]}
                  </span>
                  <span className="px">{formatPrice(q?.price || undefined)}</span>
                  <QuoteChange quote={q} />
                </button>
              );
            })}
          </aside>
        )}
      </div>
    </div>
  );
}
