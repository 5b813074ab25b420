// "Krypto": the main crypto assets in dollars, a chart and the order book of the selected one.
import { useMemo, useState } from 'react';
import { marketApi, type OrderBookPayload } from '../../charts/market-data';
import { historyFeed, quoteFeed, remoteData } from '../../charts/remote-data';
import { formatNumber, formatPrice } from '../../core/format';
import { Section } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { InstrumentChart } from '../chart-section';
import { figuresOf } from '../instrument-rows';
import { cryptoAssets } from '../instruments';
import { returnOverBars } from '../market-format';
import { InstrumentTable, MarketPage, useSignedIn } from '../overview-view';
import { MutedNote, SignedPercent } from '../widgets';

const symbols = cryptoAssets.map((a) => a.symbol);

export default function CryptoPage() {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const [selected, setSelected] = useState(symbols[0]);
  const quotes = quoteFeed(symbols, 15_000, 'mk-crypto');
  const histories = historyFeed(symbols, '3m', 'mk-crypto');
  // Crypto trades every day of the year.
  const figures = useMemo(() => figuresOf(histories.data, 365), [histories.data]);
  const rows = cryptoAssets.map((a) => {
    const candles = histories.data?.[a.symbol];
    return {
      symbol: a.symbol,
      name: a.name,
      sub: <span translate="no">{a.symbol.split('-')[0]}</span>,
      quote: quotes.get(a.symbol),
      figures: figures(a.symbol),
      cells: { month: <SignedPercent value={returnOverBars(candles, 30)} decimals={1} /> },
    };
  });
  const name = cryptoAssets.find((a) => a.symbol === selected)?.name ?? selected;
  return (
    <MarketPage eyebrow="Märkte" title="Krypto">
      <Section title="Kurse in USD">
        <InstrumentTable
          heads={['WÄHRUNG', 'KURS', 'HEUTE', '30 TAGE', 'VOLATILITÄT', '3 MONATE']}
          columns={['price', 'today', 'month', 'volatility', 'spark']}
          rows={rows}
          selected={selected}
          onPick={setSelected}
        />
      </Section>
      <Section
        title={`${name} · Chart`}
        right={
          <button type="button" className="mk-link" onClick={() => openSecurity(selected)}>
            Titelseite →
          </button>
        }
      >
        <InstrumentChart symbol={selected} range="3m" height={360} />
      </Section>
      <Section title="Orderbuch">
        <OrderBook symbol={selected} />
      </Section>
    </MarketPage>
  );
}

function OrderBook({ symbol }: { readonly symbol: string }) {
  const signedIn = useSignedIn();
  const book = remoteData<OrderBookPayload>(signedIn ? `book:${symbol}` : null, () => marketApi.orderbook(symbol), 2_000);
  if (book.error) return <p className="mk-error">{book.error}</p>;
  const b = book.data;
  if (!b) return <MutedNote text="Lade Orderbuch …" />;
  if (!b.available) return <MutedNote text={b.reason ?? 'Kein Orderbuch verfügbar.'} />;
  const depth = 10;
  const side = (levels: OrderBookPayload['bids'], tone: string) => (
    <table className="mk-table mk-grid-table">
      <thead>
        <tr>
          <th>KURS</th>
          <th>MENGE</th>
        </tr>
      </thead>
      <tbody>
        {levels.slice(0, depth).map((l) => (
          <tr key={l.price}>
            <td className={tone}>{formatPrice(l.price)}</td>
            <td>{formatNumber(l.volume, 4)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
  return (
    <>
      <div className="mk-grid two">
        {side(b.bids, 'tone-up')}
        {side(b.asks, 'tone-down')}
      </div>
      {typeof b.spread === 'number' && (
        <MutedNote
          text={
            <>
              <span>{`Spread ${formatPrice(b.spread)}`}</span>
              {b.source && <span translate="no">{` · ${b.source}`}</span>}
            </>
          }
        />
      )}
    </>
  );
}
