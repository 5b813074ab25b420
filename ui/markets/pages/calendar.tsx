// "Kalender": two weeks of company results, economic releases and the next dividends of own titles.
import { useMemo, useState } from 'react';
import { researchApi, type DividendPayment, type EarningsEvent, type EconomicEvent } from '../../charts/market-data';
import { remoteData } from '../../charts/remote-data';
import { addDays } from '../../core/dates';
import { formatDate, formatNumber, formatPrice, today } from '../../core/format';
import { Button, Section, Switch, Tabs } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { byDay, calendarCountries, dividendEstimates, dividendTitles, expectedByCurrency, ownEvents, ownSymbols, weekStart } from '../calendar-rules';
import { DASH, MarketPage, useSignedIn } from '../overview-view';
import { MutedNote } from '../widgets';

type Tab = 'earnings' | 'dividends' | 'economic';

export default function CalendarPage() {
  const [start, setStart] = useState(() => weekStart(today()));
  const [tab, setTab] = useState<Tab>('earnings');
  const end = addDays(start, 13);
  return (
    <MarketPage
      eyebrow="Research"
      title="Kalender"
      actions={
        <div className="mk-tabs-row">
          <Button small variant="ghost" onClick={() => setStart(addDays(start, -14))}>
            Frühere Wochen
          </Button>
          <span data-testid="calendar-window">{`${formatDate(start, 'd. MMM')} – ${formatDate(end, 'd. MMM yyyy')}`}</span>
          <Button small variant="ghost" onClick={() => setStart(addDays(start, 14))}>
            Spätere Wochen
          </Button>
        </div>
      }
    >
      <Tabs
        value={tab}
        onChange={setTab}
        options={[
          { value: 'earnings', label: 'Unternehmenszahlen' },
          { value: 'dividends', label: 'Dividenden' },
          { value: 'economic', label: 'Wirtschaftsdaten' },
        ]}
      />
      {tab === 'earnings' && <Earnings from={start} to={end} />}
      {tab === 'economic' && <Economic from={start} to={end} />}
      {tab === 'dividends' && <Dividends />}
    </MarketPage>
  );
}

const eps = (v: number | null | undefined) => (typeof v === 'number' && Number.isFinite(v) ? formatPrice(v) : DASH);

function Earnings({ from, to }: { readonly from: string; readonly to: string }) {
  const signedIn = useSignedIn();
  const watchlists = useAppStore((s) => s.watchlists);
  const positions = useAppStore((s) => s.positions);
  const openSecurity = useAppStore((s) => s.openSecurity);
  const [onlyOwn, setOnlyOwn] = useState(false);
  const data = remoteData<readonly EarningsEvent[]>(signedIn ? `cal-earn:${from}` : null, () => researchApi.earnings(from, to));
  const own = useMemo(() => ownSymbols(watchlists, positions), [watchlists, positions]);
  const events = onlyOwn ? ownEvents(data.data ?? [], own) : (data.data ?? []);
  return (
    <Section right={<Switch checked={onlyOwn} onChange={setOnlyOwn} label="Nur Watchlists und Portfolio" />}>
      {data.error ? (
        <p className="mk-error">{data.error}</p>
      ) : data.loading && !data.data ? (
        <MutedNote text="Lade Termine …" />
      ) : events.length === 0 ? (
        <MutedNote text="Keine Termine in diesem Zeitraum." />
      ) : (
        byDay(events).map(([day, list]) => (
          <Section key={day} title={formatDate(day, 'EEEE, d. MMMM')}>
            <table className="mk-table">
              <tbody>
                {list.map((e, i) => {
                  const mine = own.has(e.symbol.toUpperCase());
                  const s = e.surprisePct;
                  return (
                    <tr key={`${e.symbol}-${i}`} data-symbol={e.symbol} onClick={() => openSecurity(e.symbol)}>
                      <td>
                        <div className="mk-name">{e.name || e.symbol}</div>
                        <div className="mk-sub">
                          <span translate="no">{e.symbol}</span>
                          {mine && <span className="mk-gold"> · Ihre Liste</span>}
                        </div>
                      </td>
                      <td>{e.time ?? ''}</td>
                      <td className="num">{eps(e.epsEstimate)}</td>
                      <td className="num">{eps(e.epsActual)}</td>
                      <td className={`num ${typeof s === 'number' ? (s >= 0 ? 'tone-up' : 'tone-down') : ''}`}>
                        {typeof s === 'number' && Number.isFinite(s) ? `${formatNumber(s, 1)} %` : ''}
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            <MutedNote text="Spalten: Zeitpunkt · Gewinn je Aktie erwartet · ausgewiesen · Überraschung" />
          </Section>
        ))
      )}
    </Section>
  );
}

function Economic({ from, to }: { readonly from: string; readonly to: string }) {
  const signedIn = useSignedIn();
  const data = remoteData<readonly EconomicEvent[]>(signedIn ? `cal-eco:${from}` : null, () => researchApi.economic(from, to));
  const events = data.data ?? [];
  if (data.error) return <p className="mk-error">{data.error}</p>;
  if (data.loading && !data.data) return <MutedNote text="Lade Termine …" />;
  if (events.length === 0) return <MutedNote text="Keine Termine in diesem Zeitraum." />;
  return (
    <table className="mk-table" data-testid="economic-table">
      <thead>
        <tr>
          {['DATUM', 'LAND', 'EREIGNIS', 'VORHER', 'ERWARTET', 'AKTUELL', 'GEWICHT'].map((h, i) => (
            <th key={h} className={i >= 3 ? 'num' : undefined}>
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {events.map((e, i) => {
          const hasActual = typeof e.actual === 'number' && Number.isFinite(e.actual);
          const hasEstimate = typeof e.estimate === 'number' && Number.isFinite(e.estimate);
          const tone = !hasActual ? 'tone-muted' : hasEstimate && e.actual! >= e.estimate! ? 'tone-up' : 'tone-down';
          return (
            <tr key={i}>
              <td>{formatDate(e.date, e.date.length > 10 ? 'EEE d. MMM, HH:mm' : 'EEE d. MMM')}</td>
              <td>{calendarCountries[e.country] ?? e.country}</td>
              <td>{e.event}</td>
              <td className="num">{formatPrice(e.previous)}</td>
              <td className="num">{formatPrice(e.estimate)}</td>
              <td className={`num ${tone}`}>{formatPrice(e.actual)}</td>
              <td className="num mk-gold">{'•'.repeat(Math.max(1, Math.min(3, e.importance ?? 1)))}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

function Dividends() {
  const signedIn = useSignedIn();
  const watchlists = useAppStore((s) => s.watchlists);
  const positions = useAppStore((s) => s.positions);
  const openSecurity = useAppStore((s) => s.openSecurity);
  const titles = useMemo(() => dividendTitles(positions, watchlists), [positions, watchlists]);
  const data = remoteData<Record<string, readonly DividendPayment[]>>(signedIn && titles.length > 0 ? `cal-div:${titles.join(',')}` : null, async () => {
    // A title whose request fails counts as one without payments.
    const lists = await Promise.all(titles.map((s) => researchApi.dividends(s).catch(() => [] as DividendPayment[])));
    return Object.fromEntries(titles.map((s, i) => [s, Array.isArray(lists[i]) ? lists[i] : []]));
  });
  const estimates = useMemo(() => dividendEstimates(data.data ?? {}, positions, today()), [data.data, positions]);
  const expected = expectedByCurrency(estimates);
  if (data.loading && !data.data) return <MutedNote text="Lade Dividenden …" />;
  if (data.error) return <p className="mk-error">{data.error}</p>;
  if (estimates.length === 0) return <MutedNote text="Keine Dividendentitel in Portfolio und Watchlists." />;
  return (
    <>
      <p className="muted-note" data-testid="dividend-intro">
        Nächste Ausschüttungen Ihrer Positionen und Watchlists, geschätzt aus dem bisherigen Rhythmus.{' '}
        {expected.length > 0 &&
          `Erwartete Dividenden der Positionen in 12 Monaten: rund ${expected
            .map(([currency, sum]) => `${formatNumber(sum, 0)}${currency ? ` ${currency}` : ''}`)
            .join(', ')}.`}
      </p>
      <table className="mk-table" data-testid="dividend-table">
        <thead>
          <tr>
            {['EX-DATUM (GESCHÄTZT)', 'TITEL', 'BETRAG', 'PRO JAHR', 'BESTAND', 'ERWARTET'].map((h, i) => (
              <th key={h} className={i >= 2 ? 'num' : undefined}>
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {estimates.map((e) => (
            <tr key={e.symbol} data-symbol={e.symbol} onClick={() => openSecurity(e.symbol)}>
              <td>{formatDate(e.nextDate)}</td>
              <td translate="no">{e.symbol}</td>
              <td className="num">{formatNumber(e.amount, 3)}</td>
              <td className="num">{formatNumber(e.perYear, 2)}</td>
              <td className="num">{e.holding === 0 ? DASH : formatNumber(e.holding, 0)}</td>
              <td className="num mk-gold">{e.holding === 0 ? DASH : `${formatNumber(e.holding * e.amount, 2)} ${e.currency}`}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </>
  );
}
