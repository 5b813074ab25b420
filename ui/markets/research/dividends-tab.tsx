import { useState } from 'react';
import { researchApi, type DividendPayment } from '../../charts/market-data';
import { remoteData } from '../../charts/remote-data';
import { formatDate } from '../../core/format';
import { Field, Section, Switch, TextInput } from '../../core/kit';
import type { SecurityViewProps } from '../security/overview-tab';
import { ownPosition } from '../security/security-figures';
import { FigureTile, MutedNote } from '../widgets';
import { dividendStats, projectDividends, readCalculatorFields, type DividendStats } from './dividend-stats';
import { DASH, numText, pctText, toneOf } from './figure-text';

export function DividendsTab({ symbol, currency, price, position }: SecurityViewProps) {
  const state = remoteData<readonly DividendPayment[]>(`research-div:${symbol}`, () => researchApi.dividends(symbol));
  const payments = Array.isArray(state.data) ? state.data : [];
  if (state.loading && payments.length === 0) return <MutedNote text="Lade Dividenden …" />;
  if (payments.length === 0) return <MutedNote text="Dieser Titel hat keine Dividenden ausgeschüttet." />;
  const now = Date.now();
  const stats = dividendStats(payments, now);
  const currentYear = new Date(now).getUTCFullYear();
  const complete = stats.yearly.filter((y) => y.year < currentYear);
  const lastTen = complete.slice(-10);
  const top = Math.max(0, ...complete.map((y) => y.sum));
  const held = position ? ownPosition(position, undefined).quantity : 0;
  return (
    <div className="research">
      <div className="tiles five">
        <FigureTile label="Dividende 12 Monate" value={`${numText(stats.trailing)} ${currency}`} />
        <FigureTile label="Rendite" value={price === undefined ? DASH : pctText(stats.trailing / price, 2)} />
        <FigureTile label="Wachstum p.a." value={<span className={toneOf(stats.growth)}>{pctText(stats.growth, 1, true)}</span>} />
        <FigureTile label="Zahlungen pro Jahr" value={String(stats.trailingCount)} />
        <FigureTile label="Nächstes Ex-Datum (geschätzt)" value={stats.nextExDate ? formatDate(stats.nextExDate) : DASH} />
      </div>
      <div className="two-columns">
        <Section title={`Dividende je Aktie und Jahr (${currency})`}>
          <div className="year-bars dividends">
            {lastTen.map((y) => (
              <div key={y.year} className="year">
                <div className="year-figure">{numText(y.sum)}</div>
                <div className="bars">
                  <div className="bar gold" style={{ height: `${top > 0 ? (y.sum / top) * 80 : 0}%` }} />
                </div>
                <div className="year-label">{y.year}</div>
              </div>
            ))}
          </div>
        </Section>
        <Section title="Letzte Ausschüttungen">
          {[...payments]
            .sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0))
            .slice(0, 8)
            .map((p, i) => (
              <div key={i} className="label-value-row">
                <span className="label">{formatDate(p.date)}</span>
                <span className="value">{`${numText(p.amount, 4)} ${currency}`}</span>
              </div>
            ))}
        </Section>
      </div>
      <DividendCalculator stats={stats} currency={currency} price={price} held={held} />
    </div>
  );
}

function DividendCalculator({ stats, currency, price, held }: { stats: DividendStats; currency: string; price: number | undefined; held: number }) {
  const [shares, setShares] = useState(() => String(held > 0 ? held : 100));
  const [growth, setGrowth] = useState('');
  const [years, setYears] = useState('10');
  const [reinvest, setReinvest] = useState(true);
  const historic = stats.growth === undefined ? 3 : stats.growth * 100;
  const input = readCalculatorFields({ shares, growth, years }, stats.growth);
  const projection = projectDividends({ ...input, reinvest, dividend: stats.trailing, price: price ?? 0 });
  const last = projection.years.at(-1)?.income ?? 0;
  const top = Math.max(0, ...projection.years.map((y) => y.income));
  const thisYear = new Date().getFullYear();
  const amount = (v: number) => `${numText(v)} ${currency}`;
  return (
    <Section title="Dividendenrechner">
      <div className="calc-inputs">
        <Field label="Anzahl Aktien">
          <TextInput inputMode="decimal" value={shares} onChange={(e) => setShares(e.target.value)} />
        </Field>
        <Field label="Dividendenwachstum pro Jahr (%)" hint={`leer = historisch ${numText(historic, 1)}`}>
          <TextInput inputMode="decimal" value={growth} placeholder={numText(historic, 1)} onChange={(e) => setGrowth(e.target.value)} />
        </Field>
        <Field label="Jahre">
          <TextInput inputMode="numeric" value={years} onChange={(e) => setYears(e.target.value)} />
        </Field>
        <Switch checked={reinvest} onChange={setReinvest} label="Dividenden wieder anlegen" />
      </div>
      <div className="tiles three">
        <FigureTile label="Heute pro Jahr" value={amount(input.shares * stats.trailing)} />
        <FigureTile label={`In ${input.years} Jahren pro Jahr`} value={amount(last)} />
        <FigureTile label="Summe ausbezahlt" value={amount(projection.total)} />
      </div>
      <div className="calc-bars">
        {projection.years.map((y) => (
          <div key={y.k} className="calc-bar" title={`${thisYear + y.k}: ${amount(y.income)}`}>
            <div className="bar gold" style={{ height: `${top > 0 ? (y.income / top) * 100 : 0}%` }} />
          </div>
        ))}
      </div>
      <MutedNote
        text={`Annahme: Kurs wächst gleich wie die Dividende, ohne Steuern und Gebühren. ${reinvest ? `Bestand nach ${input.years} Jahren: ${numText(projection.finalShares)} Aktien.` : ''}`}
      />
    </Section>
  );
}
