import { formatDate } from '../../core/format';
import { Section } from '../../core/kit';
import type { SecurityViewProps } from '../security/overview-tab';
import { ColumnHeaderRow, FigureTile, MutedNote, ProportionBar } from '../widgets';
import { DASH, largeText, numText, pctText, percentPointsText, toneOf } from './figure-text';
import { finite, listOf, type Holder } from './research-types';

const INSIDER_WIDTHS = ['1fr', '2fr', '0.8fr', '1fr', '1fr'];

export function OwnersTab({ fundamentals, currency }: SecurityViewProps) {
  const institutions = listOf(fundamentals?.holders?.institutions);
  const funds = listOf(fundamentals?.holders?.funds);
  const insiders = listOf(fundamentals?.insiders);
  if (institutions.length === 0 && funds.length === 0 && insiders.length === 0) {
    return <MutedNote text="Für diesen Titel gibt es keine Angaben zu Aktionären." />;
  }
  const shares = fundamentals?.shares;
  const short = finite(shares?.sharesShort);
  const prior = finite(shares?.sharesShortPriorMonth);
  const floatShare = finite(shares?.shortPercentFloat);
  return (
    <div className="research">
      {shares && (
        <Section title="Leerverkäufe und Aktienstruktur">
          <div className="tiles four">
            <FigureTile
              label="Leerverkaufte Aktien"
              value={largeText(short)}
              sub={short !== undefined && prior !== undefined && prior !== 0 ? `${pctText(short / prior - 1, 1, true)} zum Vormonat` : undefined}
            />
            <FigureTile
              label="Anteil am Streubesitz"
              value={pctText(floatShare, 2)}
              sub={floatShare === undefined ? undefined : floatShare > 0.1 ? 'hoch – erhöhtes Squeeze-Risiko' : 'im üblichen Bereich'}
            />
            <FigureTile label="Tage zur Eindeckung" value={numText(finite(shares.shortRatio), 1)} sub="bei durchschnittlichem Volumen" />
            <FigureTile
              label="Streubesitz"
              value={largeText(finite(shares.sharesFloat))}
              sub={`Insider ${pctText(finite(shares.percentInsiders), 1)} · Institutionen ${pctText(finite(shares.percentInstitutions), 0)}`}
            />
          </div>
        </Section>
      )}
      <div className="two-columns">
        <HolderList title="Institutionelle Investoren" holders={institutions} />
        <HolderList title="Fonds" holders={funds} />
      </div>
      {insiders.length > 0 && (
        <Section title="Transaktionen von Insidern">
          <ColumnHeaderRow labels={['DATUM', 'PERSON', 'ART', 'ANZAHL', 'PREIS']} widths={INSIDER_WIDTHS} />
          {insiders.map((t, i) => (
            <div key={i} className="grid-row" style={{ gridTemplateColumns: INSIDER_WIDTHS.join(' ') }}>
              <span>{formatDate(t.date)}</span>
              <span translate="no">{t.name}</span>
              <span className={t.type === 'Kauf' ? 'tone-up' : 'tone-down'}>{t.type}</span>
              <span>{numText(finite(t.shares), 0)}</span>
              <span>{finite(t.price) === undefined ? DASH : `${numText(finite(t.price))} ${currency}`}</span>
            </div>
          ))}
        </Section>
      )}
    </div>
  );
}

function HolderList({ title, holders }: { title: string; holders: readonly Holder[] }) {
  const largest = Math.max(0.01, ...holders.map((h) => finite(h.pct) ?? 0));
  return (
    <Section title={title}>
      {holders.map((h, i) => {
        const pct = finite(h.pct);
        const change = finite(h.change);
        return (
          <div key={i} className="holder-row">
            <span className="holder-name" translate="no">
              {h.name}
            </span>
            <ProportionBar value={(pct ?? 0) / largest} />
            <span className="num">{pct === undefined ? DASH : `${numText(pct, 2)} %`}</span>
            <span className={`num ${toneOf(change)}`}>{change === undefined ? '' : percentPointsText(change, 1)}</span>
          </div>
        );
      })}
    </Section>
  );
}
