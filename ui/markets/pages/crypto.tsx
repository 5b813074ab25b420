// "Krypto": the main crypto assets in dollars, a chart and the order book of the selected one.
import { useMemo, useState } from 'react';
import { OrderBook } from '../../charts/OrderBook';
import { historyFeed, quoteFeed } from '../../charts/remote-data';
import { Section } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { InstrumentChart } from '../chart-section';
import { figuresOf } from '../instrument-rows';
import { cryptoAssets } from '../instruments';
import { returnOverBars } from '../market-format';
import { InstrumentTable, MarketPage } from '../overview-view';
import { SignedPercent } from '../widgets';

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
