// The business start page: a strip of market figures and the cards that lead to the business pages.
import type { ReactNode } from 'react';
import { macroApi, marketApi, researchApi, type EarningsEvent, type NewsItem, type WorldValue } from '../charts/market-data';
import { quoteFeed, remoteData } from '../charts/remote-data';
import { addDays } from '../core/dates';
import { formatNumber, formatPercent, formatPrice, today } from '../core/format';
import { useAppStore } from '../core/store';
import { quotePrice } from '../portfolio/fx';
import { isListedPosition } from '../portfolio/position-kinds';
import { stripInstruments } from './instruments';
import { DASH, useSignedIn } from './overview-view';
import { alertCounts, calendarSubLine, distinctWatchSymbols, ownResults, portfolioCard, startQuoteSymbols } from './start-figures';
import { NavigationCard, QuoteChange } from './widgets';

type Tone = 'gold' | 'down' | 'plain';

function CardFigure({ label, value, unit, tone = 'plain' }: { readonly label: string; readonly value: ReactNode; readonly unit?: string; readonly tone?: Tone }) {
  return (
    <span className="mk-card-figure">
      <span className="label">{label}</span>
      <span className={`value ${tone}`}>{value}</span>
      {unit && <span className="unit">{unit}</span>}
    </span>
  );
}

const stripSymbols = stripInstruments.map((i) => i.symbol);

export default function BusinessStart() {
  const signedIn = useSignedIn();
  const positions = useAppStore((s) => s.positions);
  const watchlists = useAppStore((s) => s.watchlists);
  const alerts = useAppStore((s) => s.alerts);
  const currency = useAppStore((s) => s.settings.currency);
  const go = useAppStore((s) => s.go);
  const openSecurity = useAppStore((s) => s.openSecurity);

  const quotes = quoteFeed(startQuoteSymbols(stripSymbols, positions, currency), 30_000, 'start');
  const from = today();
  const earnings = remoteData<readonly EarningsEvent[]>(signedIn ? `start-earn:${from}` : null, () => researchApi.earnings(from, addDays(from, 7)));
  const inflation = remoteData<readonly WorldValue[]>(signedIn ? 'start-infl' : null, () => macroApi.world('inflation'));
  const listed = positions.filter(isListedPosition).map((p) => p.symbol).slice(0, 10);
  const news = remoteData<readonly NewsItem[]>(
    signedIn && listed.length > 0 ? `start-news:${listed.join(',')}` : null,
    () => marketApi.news(listed, 3),
    300_000,
  );

  const pf = portfolioCard(positions, currency, quotes.map);
  const price = (s: string) => quotePrice(quotes.get(s));
  const change = (s: string) => <QuoteChange quote={quotes.get(s)} />;
  const counts = alertCounts(alerts);
  const results = ownResults(earnings.data ?? [], watchlists, positions);
  const che = inflation.data?.find((v) => v.iso3 === 'CHE');
  const gold = price('XAUUSD.FOREX');
  const usdChf = price('USDCHF.FOREX');
  const btc = price('BTC-USD.CC');
  const num = (v: number | undefined, d: number) => (v === undefined || !Number.isFinite(v) ? DASH : formatNumber(v, d));

  return (
    <div className="mk-start">
      <div className="mk-strip" data-testid="market-strip">
        {stripInstruments.map((i) => (
          <button type="button" key={i.symbol} className="mk-strip-cell" onClick={() => openSecurity(i.symbol)}>
            <span className="label">{i.name.toUpperCase()}</span>
            <span className="price">{formatPrice(price(i.symbol))}</span>
            <span className="change">{change(i.symbol)}</span>
          </button>
        ))}
      </div>
      <div className="mk-cards">
        <div className="wide-card">
          <NavigationCard
            eyebrow="Portfolio"
            title={`${formatNumber(pf.value, 0)} ${currency}`}
            sub="Positionen, Risiko, Optionen, private Anlagen und warum sich der Wert bewegt"
            action={() => go('portfolio')}
          >
            <span className="mk-card-figures">
              <CardFigure
                label="Heute"
                value={`${pf.change < 0 ? '\u2212' : '+'}${formatNumber(Math.abs(pf.change), 0)}`}
                unit={currency}
                tone={pf.change < 0 ? 'down' : 'gold'}
              />
              <CardFigure label="In Prozent" value={formatPercent(pf.changeFraction, 2, true)} tone={pf.changeFraction < 0 ? 'down' : 'gold'} />
              <CardFigure label="Positionen" value={String(positions.length)} />
              <CardFigure label="Alarme aktiv" value={String(counts.active)} />
            </span>
          </NavigationCard>
        </div>
        <NavigationCard eyebrow="Märkte" title="Weltmärkte" sub="Indizes, Sektoren, Gewinner und Verlierer" action={() => go('markets')}>
          <span className="mk-card-figures">
            <CardFigure label="SMI" value={change('SSMI.INDX')} />
            <CardFigure label="S&P 500" value={change('GSPC.INDX')} />
          </span>
        </NavigationCard>
        <NavigationCard
          eyebrow="Watchlists"
          title={`${distinctWatchSymbols(watchlists)} Titel`}
          sub={`${watchlists.length} Listen mit Kursen, Verlauf und News`}
          action={() => go('watchlists')}
        />
        <NavigationCard eyebrow="Charts" title="Technische Analyse" sub="Kerzen, Balken, Heikin-Ashi, 13 Indikatoren, Fibonacci und Vergleiche" action={() => go('charts')} />
        <NavigationCard eyebrow="Screener" title="Titel finden" sub="Nach Börse, Sektor, Bewertung und Dividende filtern" action={() => go('screener')} />
        <NavigationCard eyebrow="Weltwirtschaft" title="Globus" sub="Inflation, Zinsen, Haushalt und Schulden aller Länder" action={() => go('world')}>
          <CardFigure
            label="Inflation Schweiz"
            value={typeof che?.value === 'number' && Number.isFinite(che.value) ? `${formatNumber(che.value, 1)} %` : DASH}
            unit={che && typeof che.value === 'number' ? String(che.year) : undefined}
          />
        </NavigationCard>
        <NavigationCard eyebrow="Rohstoffe" title="Metalle, Energie, Agrar" sub="Preise, Volatilität und Gold in Franken" action={() => go('commodities')}>
          <CardFigure label="Gold je Unze" value={num(gold !== undefined && usdChf !== undefined ? gold * usdChf : undefined, 0)} unit="CHF" />
        </NavigationCard>
        <NavigationCard eyebrow="Devisen & Zinsen" title="Franken und Welt" sub="Kreuzkurse, Rechner, Zinsen und Inflation" action={() => go('fx')}>
          <span className="mk-card-figures">
            <CardFigure label="EUR/CHF" value={num(price('EURCHF.FOREX'), 4)} />
            <CardFigure label="USD/CHF" value={num(usdChf, 4)} />
          </span>
        </NavigationCard>
        <NavigationCard eyebrow="Krypto" title="Kurse und Orderbuch" sub="Live-Orderbuch mit Markttiefe" action={() => go('crypto')}>
          <CardFigure label="Bitcoin" value={num(btc, 0)} unit="USD" />
        </NavigationCard>
        <NavigationCard eyebrow="Kalender" title={`${results.length} Termine`} sub={calendarSubLine(results)} action={() => go('calendar')} />
        <NavigationCard
          eyebrow="Backtest"
          title="Strategien prüfen"
          sub="Durchschnitte, RSI, Bollinger und Trendfolge gegen Kaufen und Halten"
          action={() => go('backtest')}
        />
        <NavigationCard
          eyebrow="Alarme"
          title={`${counts.active} aktiv`}
          sub={counts.triggered > 0 ? `${counts.triggered} ausgelöst – ansehen` : 'Kursmarken und Tagesbewegungen überwachen'}
          action={() => go('alerts')}
        />
        <div className="wide-card">
          <NavigationCard
            eyebrow="News"
            title="Schlagzeilen"
            sub={news.data?.[0]?.title ? <span translate="no">{news.data[0].title}</span> : 'Zu Portfolio, Watchlists und Märkten'}
            action={() => go('news')}
          />
        </div>
      </div>
    </div>
  );
}
