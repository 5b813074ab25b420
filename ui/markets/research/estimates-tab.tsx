import { Section } from '../../core/kit';
import type { SecurityViewProps } from '../security/overview-tab';
import { ColumnHeaderRow, MutedNote } from '../widgets';
import { DASH, largeText, numText, pctText, percentPointsText, toneOf } from './figure-text';
import { finite, listOf } from './research-types';

const WIDTHS = ['1.4fr', '1fr', '1.2fr', '1fr', '1fr', '0.8fr'];

export function EstimatesTab({ fundamentals, currency }: SecurityViewProps) {
  const earnings = fundamentals?.earnings;
  if (!earnings) return <MutedNote text="Für diesen Titel gibt es keine Gewinnschätzungen." />;
  const estimates = listOf(earnings.estimates);
  const history = listOf(earnings.history);
  const scale = Math.max(0.01, ...history.flatMap((h) => [Math.abs(finite(h.epsEstimate) ?? 0), Math.abs(finite(h.epsActual) ?? 0)]));
  return (
    <div className="research">
      <Section title={`Prognosen der Analysten (${currency})`}>
        <ColumnHeaderRow labels={['ZEITRAUM', 'GEWINN/AKTIE', 'SPANNE', 'UMSATZ', 'WACHSTUM', 'ANALYSTEN']} widths={WIDTHS} />
        {estimates.map((e, i) => {
          const growth = finite(e.growth);
          const analysts = finite(e.analysts);
          return (
            <div key={i} className="grid-row" style={{ gridTemplateColumns: WIDTHS.join(' ') }}>
              <span translate="no">{e.label ?? e.period ?? ''}</span>
              <span>{numText(finite(e.epsAvg))}</span>
              <span>{`${numText(finite(e.epsLow))} – ${numText(finite(e.epsHigh))}`}</span>
              <span>{largeText(finite(e.revenueAvg))}</span>
              <span className={toneOf(growth)}>{pctText(growth, 1, true)}</span>
              <span>{analysts === undefined ? DASH : numText(analysts, 0)}</span>
            </div>
          );
        })}
      </Section>
      <Section title="Gewinn je Aktie · erwartet und ausgewiesen">
        <div className="eps-bars">
          {history.map((h, i) => {
            const expected = finite(h.epsEstimate);
            const actual = finite(h.epsActual);
            const surprise = finite(h.surprisePct);
            return (
              <div key={i} className="eps">
                <div className="bars">
                  <div className="bar neutral" style={{ height: `${(Math.abs(expected ?? 0) / scale) * 100}%` }} />
                  <div className={`bar ${surprise !== undefined && surprise < 0 ? 'down' : 'gold'}`} style={{ height: `${(Math.abs(actual ?? 0) / scale) * 100}%` }} />
                </div>
                <div className={toneOf(surprise)}>{percentPointsText(surprise, 1, false)}</div>
                <div className="muted">{h.date.slice(0, 7)}</div>
              </div>
            );
          })}
        </div>
        <div className="legend">
          <span>
            <i className="swatch neutral" /> Erwartet
          </span>
          <span>
            <i className="swatch gold" /> Ausgewiesen (Überraschung in %)
          </span>
        </div>
      </Section>
    </div>
  );
}
