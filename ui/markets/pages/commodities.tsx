// "Rohstoffe": commodity groups with returns and volatility, gold in francs and the forms of gold.
import { useMemo, useState } from 'react';
import { historyFeed, quoteFeed } from '../../charts/remote-data';
import { formatNumber, formatPercent } from '../../core/format';
import { Section } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { quotePrice } from '../../portfolio/fx';
import { InstrumentChart } from '../chart-section';
import { goldBitcoinCorrelation, goldChfPerOunce, perKilo, priceRatio, spread, volumeTrend } from '../gold-figures';
import { figuresOf } from '../instrument-rows';
import { commodityGroups, goldForms } from '../instruments';
import { DASH, InstrumentTable, MarketPage } from '../overview-view';
import { FigureTile, MutedNote } from '../widgets';

const commoditySymbols = commodityGroups.flatMap((g) => g.items.map((i) => i.symbol));
const formSymbols = goldForms.map((f) => f.symbol);
const HEADS = ['PREIS USD', 'HEUTE', '1 MONAT', '3 MONATE', '1 JAHR', 'VOLATILITÄT', '12 MONATE'];
const COLUMNS = ['price', 'today', 'month', 'quarter', 'whole', 'volatility', 'spark'] as const;

const fixed = (v: number | undefined, d: number, unit = '') => (v === undefined ? DASH : `${formatNumber(v, d)}${unit}`);

export default function CommoditiesPage() {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const [selected, setSelected] = useState('XAUUSD.FOREX');
  const quotes = quoteFeed([...commoditySymbols, 'USDCHF.FOREX'], 30_000, 'mk-comm');
  const formQuotes = quoteFeed(formSymbols, 30_000, 'mk-gold');
  const histories = historyFeed(commoditySymbols, '1y', 'mk-comm');
  const formHistories = historyFeed(formSymbols, '1y', 'mk-gold');
  // Returns and volatilities change only with the histories, not with every quote refresh.
  const figures = useMemo(() => figuresOf(histories.data), [histories.data]);
  const formFigures = useMemo(() => figuresOf(formHistories.data), [formHistories.data]);
  const price = (s: string) => quotePrice(quotes.get(s));
  const gold = price('XAUUSD.FOREX');
  const ounceChf = goldChfPerOunce(gold, price('USDCHF.FOREX'));
  const bitcoin = quotePrice(formQuotes.get('BTC-USD.CC'));
  const { correlation, etfTrend } = useMemo(
    () => ({
      correlation: goldBitcoinCorrelation(formHistories.data?.['XAUUSD.FOREX'] ?? [], formHistories.data?.['BTC-USD.CC'] ?? []),
      etfTrend: volumeTrend(formHistories.data?.['GLD.US'] ?? []),
    }),
    [formHistories.data],
  );
  const selectedName = commodityGroups.flatMap((g) => g.items).find((i) => i.symbol === selected)?.name ?? selected;

  return (
    <MarketPage eyebrow="Märkte" title="Rohstoffe">
      <div className="mk-figures">
        <FigureTile label="Gold in CHF je Unze" value={fixed(ounceChf, 0)} />
        <FigureTile label="Gold in CHF je Kilo" value={fixed(perKilo(ounceChf), 0)} />
        <FigureTile label="Gold-Silber-Verhältnis" value={fixed(priceRatio(gold, price('XAGUSD.FOREX')), 1)} />
        <FigureTile label="Brent – WTI" value={fixed(spread(price('BZ.COMM'), price('CL.COMM')), 2, ' USD')} />
      </div>
      {commodityGroups.map((g) => (
        <Section key={g.title} title={g.title}>
          <InstrumentTable
            heads={['ROHSTOFF', ...HEADS]}
            columns={COLUMNS}
            rows={g.items.map((i) => ({
              symbol: i.symbol,
              name: i.name,
              sub: `je ${i.unit}`,
              quote: quotes.get(i.symbol),
              figures: figures(i.symbol),
            }))}
            selected={selected}
            onPick={setSelected}
          />
        </Section>
      ))}
      <Section title="Gold: physisch, Papier und digital">
        <div className="mk-figures">
          <FigureTile label="Bitcoin in Unzen Gold" value={fixed(priceRatio(bitcoin, gold), 1)} sub="wie viele Unzen ein Bitcoin kauft" />
          <FigureTile label="Gleichlauf Gold – Bitcoin" value={fixed(correlation, 2)} sub="Korrelation der Tagesrenditen, 90 Tage" />
          <FigureTile
            label="Handel im Gold-ETF"
            value={etfTrend === undefined ? DASH : formatPercent(etfTrend, 0, true)}
            sub="Volumen 20 Tage gegenüber 6 Monaten"
          />
        </div>
        <InstrumentTable
          heads={['FORM', 'KURS', ...HEADS.slice(1)]}
          columns={COLUMNS}
          rows={goldForms.map((f) => ({
            symbol: f.symbol,
            name: f.name,
            sub: f.description,
            quote: formQuotes.get(f.symbol),
            figures: formFigures(f.symbol),
          }))}
          onPick={openSecurity}
        />
        <MutedNote text="Physische Nachfrage (Schmuck, Barren, Münzen, Zentralbanken) veröffentlicht der World Gold Council quartalsweise unter Lizenz; das Handelsvolumen der Gold-ETFs dient hier als zeitnaher Hinweis auf die Finanznachfrage." />
      </Section>
      <Section title={`${selectedName} · Chart`}>
        <InstrumentChart symbol={selected} range="1y" height={380} />
      </Section>
    </MarketPage>
  );
}
