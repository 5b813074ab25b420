// The security page's overview: chart, own position, key figures, analysts, yearly results,
// profile, dividend and sustainability.
import type { MouseEvent, ReactNode } from 'react';
import { ArrowUpRight } from 'lucide-react';
import { ChartPanel } from '../../charts/ChartPanel';
import type { Profile } from '../../charts/market-data';
import { hostBridge } from '../../core/bridge';
import { formatDate, formatPrice, formatQuantity } from '../../core/format';
import { Section } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { Position } from '../../core/types';
import { safeLink } from '../market-format';
import { DASH, largeText, numText, pctText, toneOf } from '../research/figure-text';
import { finite, firstFinite, listOf, type FundamentalsData } from '../research/research-types';
import { FigureTile, LabelValueRow, MutedNote, ProportionBar } from '../widgets';
import { ownPosition, rangePosition } from './security-figures';

export interface SecurityViewProps {
  readonly symbol: string;
  readonly currency: string;
  readonly price: number | undefined;
  readonly profile: Profile | undefined;
  readonly fundamentals: FundamentalsData | undefined;
  readonly position: Position | undefined;
}

const MINUS = '\u2212';

/**
 * Opens a link from service data outside the application, through the host, and only http(s).
 * Without a usable address the content is left out, or with `keepText` shown as plain text.
 */
export function ExternalLink({ url, children, keepText }: { readonly url: string | null | undefined; readonly children: ReactNode; readonly keepText?: boolean }) {
  const link = safeLink(url);
  if (!link) return keepText ? <>{children}</> : null;
  const open = (e: MouseEvent<HTMLAnchorElement>) => {
    e.preventDefault();
    void hostBridge.openUrl(link);
  };
  return (
    <a href={link} target="_blank" rel="noopener noreferrer" referrerPolicy="no-referrer" onClick={open}>
      {children}
    </a>
  );
}

export function OverviewTab({ symbol, currency, price, profile, fundamentals, position }: SecurityViewProps) {
  const go = useAppStore((s) => s.go);
  return (
    <div className="overview">
      <ChartPanel key={symbol} symbol={symbol} />
      {position && (
        <Section
          title="Ihre Position"
          right={
            <button type="button" className="link-button" onClick={() => go('portfolio')}>
              Zum Portfolio →
            </button>
          }
        >
          <OwnPositionTiles position={position} price={price} currency={currency} />
        </Section>
      )}
      <div className="two-columns">
        <KeyFigures price={price} profile={profile} fundamentals={fundamentals} />
        <Analysts price={price} currency={currency} profile={profile} fundamentals={fundamentals} />
      </div>
      <YearlyResults profile={profile} currency={currency} />
      <div className="two-columns">
        <ProfileSection profile={profile} />
        <DividendAndEsg currency={currency} fundamentals={fundamentals} />
      </div>
    </div>
  );
}

function OwnPositionTiles({ position, price, currency }: { position: Position; price: number | undefined; currency: string }) {
  const p = ownPosition(position, price);
  const gain = p.gain === undefined ? DASH : `${p.gain >= 0 ? '+' : MINUS}${formatPrice(Math.abs(p.gain))}`;
  return (
    <div className="tiles four">
      <FigureTile label="Anzahl" value={formatQuantity(p.quantity)} />
      <FigureTile label={`Ø Einstand (${currency})`} value={formatPrice(p.average)} />
      <FigureTile label={`Wert (${currency})`} value={formatPrice(p.value)} />
      <FigureTile label={`Gewinn/Verlust (${currency})`} value={<span className={p.gain === undefined ? '' : toneOf(p.gain)}>{gain}</span>} />
    </div>
  );
}

function KeyFigures({ price, profile, fundamentals }: { price: number | undefined; profile: Profile | undefined; fundamentals: FundamentalsData | undefined }) {
  const v = fundamentals?.valuation;
  const forward = finite(v?.forwardPe);
  const pb = finite(v?.pb);
  const exDate = fundamentals?.dividends?.exDate;
  const low = firstFinite(v?.low52, profile?.low52);
  const high = firstFinite(v?.high52, profile?.high52);
  return (
    <Section title="Kennzahlen">
      <div className="tiles three">
        <FigureTile label="Marktkapitalisierung" value={largeText(firstFinite(v?.marketCap, profile?.marketCap))} />
        <FigureTile label="KGV" value={numText(firstFinite(v?.pe, profile?.pe), 1)} sub={forward === undefined ? undefined : `Erwartet ${numText(forward, 1)}`} />
        <FigureTile label="Buchwert je Aktie" value={numText(finite(v?.bookValuePerShare))} sub={pb === undefined ? undefined : `KBV ${numText(pb, 2)}`} />
        <FigureTile
          label="Dividendenrendite"
          value={pctText(firstFinite(v?.dividendYield, profile?.dividendYield), 2)}
          sub={typeof exDate === 'string' && exDate !== '' ? `Ex-Datum ${formatDate(exDate)}` : undefined}
        />
        <FigureTile label="Beta" value={numText(firstFinite(v?.beta, profile?.beta))} />
        <FigureTile label="Gewinn je Aktie" value={numText(finite(profile?.eps))} />
      </div>
      {low !== undefined && high !== undefined && price !== undefined && (
        <div className="range52">
          <div className="eyebrow">52 Wochen</div>
          <div className="range-line">
            <div className="marker" style={{ left: `${rangePosition(price, low, high) * 100}%` }} />
          </div>
          <div className="range-ends">
            <span>{formatPrice(low)}</span>
            <span>{formatPrice(high)}</span>
          </div>
        </div>
      )}
    </Section>
  );
}

const ratingRows = [
  ['strongBuy', 'Stark kaufen'],
  ['buy', 'Kaufen'],
  ['hold', 'Halten'],
  ['sell', 'Verkaufen'],
  ['strongSell', 'Stark verkaufen'],
] as const;

function Analysts({ price, currency, profile, fundamentals }: { price: number | undefined; currency: string; profile: Profile | undefined; fundamentals: FundamentalsData | undefined }) {
  const r = profile?.ratings ?? undefined;
  const counts = ratingRows.map(([key]) => finite(r?.[key]) ?? 0);
  const total = counts.reduce((a, b) => a + b, 0);
  const target = finite(r?.targetPrice);
  const stars = finite(fundamentals?.morningstar?.rating);
  const potential = target !== undefined && price !== undefined ? (target - price) / price : undefined;
  return (
    <Section title="Analysten">
      {r && total > 0 ? (
        <>
          <LabelValueRow
            label="Kursziel"
            value={
              <>
                {target === undefined ? DASH : `${formatPrice(target)} ${currency}`}
                {potential !== undefined && <span className={`potential ${toneOf(potential)}`}>{`${pctText(potential, 1, true)} Potenzial`}</span>}
              </>
            }
          />
          {ratingRows.map(([key, label], i) => (
            <div key={key} className="rating-row">
              <span>{label}</span>
              <ProportionBar value={counts[i] / total} />
              <span className="count">{counts[i]}</span>
            </div>
          ))}
          <MutedNote text={`${total} Analysten · Einschätzungen Dritter, keine Empfehlung von Kestrel`} />
        </>
      ) : (
        <MutedNote text="Für diesen Titel liegen keine Analysten-Ratings vor." />
      )}
      {stars !== undefined && (
        <LabelValueRow
          label="Morningstar"
          value={
            <span className="stars" aria-label={`${stars} / 5`}>
              <span className="gold">{'★'.repeat(Math.max(0, Math.min(5, Math.round(stars))))}</span>
              <span className="dim">{'★'.repeat(5 - Math.max(0, Math.min(5, Math.round(stars))))}</span>
            </span>
          }
        />
      )}
    </Section>
  );
}

function YearlyResults({ profile, currency }: { profile: Profile | undefined; currency: string }) {
  const years = listOf(profile?.financials).filter((f) => Number.isFinite(f.year));
  if (years.length === 0) return null;
  const scale = Math.max(1, ...years.map((y) => Math.abs(finite(y.revenue) ?? 0)));
  const h = (v: number | undefined) => `${(Math.abs(v ?? 0) / scale) * 100}%`;
  return (
    <Section title={`Umsatz und Gewinn · Jahre (${currency})`}>
      <div className="year-bars">
        {years.map((y) => {
          const net = finite(y.netIncome);
          return (
            <div key={y.year} className="year">
              <div className="bars">
                <div className="bar neutral" style={{ height: h(finite(y.revenue)) }} />
                <div className={`bar ${net !== undefined && net < 0 ? 'down' : 'gold'}`} style={{ height: h(net) }} />
              </div>
              <div className="year-label">{y.year}</div>
              <div className="year-figure">{largeText(finite(y.revenue))}</div>
              <div className="year-figure gold">{largeText(net)}</div>
            </div>
          );
        })}
      </div>
    </Section>
  );
}

function ProfileSection({ profile }: { profile: Profile | undefined }) {
  const row = (label: string, value: string | null | undefined) => <LabelValueRow label={label} value={<span translate="no">{value || DASH}</span>} />;
  return (
    <Section title="Profil">
      {row('Sektor', profile?.sector)}
      {row('Branche', profile?.industry)}
      {row('Land', profile?.country)}
      {row('Börse', profile?.exchange)}
      {row('Währung', profile?.currency)}
      {profile?.description && (
        <p className="description" translate="no">
          {profile.description}
        </p>
      )}
      <ExternalLink url={profile?.website}>
        Investor Relations, Webcasts und Generalversammlung <ArrowUpRight size={12} />
      </ExternalLink>
    </Section>
  );
}

function DividendAndEsg({ currency, fundamentals }: { currency: string; fundamentals: FundamentalsData | undefined }) {
  const d = fundamentals?.dividends;
  const rate = finite(d?.forwardRate);
  const esg = fundamentals?.esg;
  const exDate = d?.exDate;
  return (
    <Section title="Dividende & Nachhaltigkeit">
      <LabelValueRow label="Dividende (erwartet, 12 Mte.)" value={rate === undefined ? DASH : `${numText(rate)} ${currency}`} />
      <LabelValueRow label="Rendite (erwartet)" value={pctText(finite(d?.forwardYield), 2)} />
      <LabelValueRow label="Ausschüttungsquote" value={pctText(firstFinite(d?.payoutRatio, fundamentals?.valuation?.payoutRatio), 0)} />
      <LabelValueRow label="Nächstes Ex-Datum" value={typeof exDate === 'string' && exDate !== '' ? formatDate(exDate) : DASH} />
      {esg && finite(esg.total) !== undefined && (
        <>
          <LabelValueRow label="ESG-Risiko gesamt" value={numText(finite(esg.total), 1)} />
          <LabelValueRow label="Umwelt · Soziales · Führung" value={[esg.env, esg.social, esg.gov].map((x) => numText(finite(x), 1)).join(' · ')} />
          <MutedNote text="Tiefer ist besser (Risiko-Score)." />
        </>
      )}
    </Section>
  );
}
