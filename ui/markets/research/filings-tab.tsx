import { ArrowUpRight } from 'lucide-react';
import { researchApi, type FilingsPayload } from '../../charts/market-data';
import { remoteData } from '../../charts/remote-data';
import { formatDate } from '../../core/format';
import { Section } from '../../core/kit';
import { ExternalLink, type SecurityViewProps } from '../security/overview-tab';
import { ColumnHeaderRow, MutedNote } from '../widgets';
import { listOf } from './research-types';

const WIDTHS = ['1fr', '0.8fr', '3fr', '1fr'];
const MAJOR_FORMS = /10-K|10-Q|8-K/;

export function FilingsTab({ symbol }: SecurityViewProps) {
  const state = remoteData<FilingsPayload>(`research-filings:${symbol}`, () => researchApi.filings(symbol));
  if (state.loading && !state.data) return <MutedNote text="Lade Pflichtmeldungen …" />;
  if (state.error && !state.data) return <p className="tone-down">{state.error}</p>;
  const f = state.data;
  if (!f) return null;
  if (!f.available) {
    return (
      <div className="research">
        <MutedNote text={f.reason ?? ''} />
        <ExternalLink url={f.link}>
          Bei der SEC (EDGAR) ansehen <ArrowUpRight size={12} />
        </ExternalLink>
      </div>
    );
  }
  return (
    <div className="research">
      <Section title={<span translate="no">{`${f.company ?? ''} · CIK ${f.cik ?? ''}`}</span>} right={<ExternalLink url={f.link}>EDGAR →</ExternalLink>}>
        <ColumnHeaderRow labels={['EINGANG', 'FORMULAR', 'BESCHREIBUNG', 'PERIODE']} widths={WIDTHS} />
        {listOf(f.items).map((item, i) => {
          const cells = (
            <>
              <span>{formatDate(item.date)}</span>
              <span className={MAJOR_FORMS.test(item.form) ? 'gold' : undefined} translate="no">
                {item.form}
              </span>
              <span translate="no">{item.description}</span>
              <span>{item.reportDate ? formatDate(item.reportDate) : ''}</span>
            </>
          );
          return (
            <div key={i} className="grid-row" style={{ gridTemplateColumns: WIDTHS.join(' ') }}>
              <ExternalLink url={item.url} keepText>
                {cells}
              </ExternalLink>
            </div>
          );
        })}
      </Section>
    </div>
  );
}
