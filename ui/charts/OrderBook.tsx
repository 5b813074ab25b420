// The order book of one symbol: figures, the depth picture and both sides of the book, refreshed
// every three seconds while shown.
import { useSyncExternalStore } from 'react';
import { FigureTile, MutedNote } from '../markets/widgets';
import { DASH, numText, pctText } from '../markets/research/figure-text';
import { formatAxisPrice } from './chart/formats';
import { getMarketDemoFlag, marketApi, subscribeMarketDemoFlag, type OrderBookPayload } from './market-data';
import { bookFigures, DEPTH_HEIGHT, DEPTH_WIDTH, depthPaths } from './order-book';
import { remoteData, useSignedIn } from './remote-data';
import './order-book.css';

const REFRESH_MS = 3_000;

export function OrderBook({ symbol }: { readonly symbol: string }) {
  const signedIn = useSignedIn();
  const demo = useSyncExternalStore(subscribeMarketDemoFlag, getMarketDemoFlag, getMarketDemoFlag);
  const book = remoteData<OrderBookPayload>(signedIn ? `book:${symbol}` : null, () => marketApi.orderbook(symbol), REFRESH_MS);

  if (book.loading && !book.data) return <MutedNote text="Lade Orderbuch …" />;
  if (book.error && !book.data) return <p className="tone-down">{book.error}</p>;
  const data = book.data;
  if (!data) return null;
  if (!data.available) return <MutedNote text={data.reason || 'Kein Orderbuch verfügbar.'} />;

  const bids = Array.isArray(data.bids) ? data.bids : [];
  const asks = Array.isArray(data.asks) ? data.asks : [];
  const f = bookFigures(bids, asks, data.spread);
  const paths = depthPaths(bids, asks);
  const spread = f.mid !== undefined && typeof data.spread === 'number' && Number.isFinite(data.spread) ? data.spread : undefined;
  const source = [data.source, data.pair].filter((p) => typeof p === 'string' && p !== '').join(' · ');
  const maxVolume = f.maxVolume > 0 ? f.maxVolume : 1;

  return (
    <div className="order-book">
      {book.error && <p className="tone-down">{book.error}</p>}
      <div className="ob-figures">
        <FigureTile label="Mittelkurs" value={f.mid === undefined ? DASH : formatAxisPrice(f.mid)} />
        <FigureTile
          label="Spread"
          value={spread === undefined ? DASH : `${formatAxisPrice(spread)} (${f.spreadBp === undefined ? DASH : `${numText(f.spreadBp, 1)} bp`})`}
        />
        <FigureTile label="Kaufinteresse" value={pctText(f.buyShare, 0)} />
        <FigureTile label="Quelle" value={<span className="ob-source" translate="no">{source || DASH}</span>} />
      </div>
      <svg className="ob-depth" viewBox={`0 0 ${DEPTH_WIDTH} ${DEPTH_HEIGHT}`} preserveAspectRatio="none" role="img" aria-label="Markttiefe (kumuliert)">
        {paths.bids && <path d={paths.bids} fill="rgba(201,180,143,0.12)" stroke="#c9b48f" vectorEffect="non-scaling-stroke" />}
        {paths.asks && <path d={paths.asks} fill="rgba(196,135,122,0.12)" stroke="#c4877a" vectorEffect="non-scaling-stroke" />}
      </svg>
      <div className="ob-axis">
        <span>{paths.low === undefined ? DASH : formatAxisPrice(paths.low)}</span>
        <span>Markttiefe (kumuliert)</span>
        <span>{paths.high === undefined ? DASH : formatAxisPrice(paths.high)}</span>
      </div>
      <div className="ob-sides">
        <div>
          <div className="ob-head">
            <span>MENGE</span>
            <span>GELD (KAUF)</span>
          </div>
          {bids.length === 0 ? (
            <MutedNote text="Keine Kaufaufträge." />
          ) : (
            bids.map((l, i) => (
              <div key={i} className="ob-row bid">
                <div className="ob-bar" style={{ width: `${(l.volume / maxVolume) * 100}%` }} />
                <span>{numText(l.volume, 4)}</span>
                <span className="gold">{formatAxisPrice(l.price)}</span>
              </div>
            ))
          )}
        </div>
        <div>
          <div className="ob-head">
            <span>BRIEF (VERKAUF)</span>
            <span>MENGE</span>
          </div>
          {asks.length === 0 ? (
            <MutedNote text="Keine Verkaufsaufträge." />
          ) : (
            asks.map((l, i) => (
              <div key={i} className="ob-row ask">
                <div className="ob-bar" style={{ width: `${(l.volume / maxVolume) * 100}%` }} />
                <span className="tone-down">{formatAxisPrice(l.price)}</span>
                <span>{numText(l.volume, 4)}</span>
              </div>
            ))
          )}
        </div>
      </div>
      {/* Demonstration figures make no claim of coming live from an exchange. */}
      <MutedNote text={demo ? 'Demodaten, alle 3 Sekunden aktualisiert.' : 'Live-Daten der Börse Kraken, alle 3 Sekunden aktualisiert.'} />
    </div>
  );
}
