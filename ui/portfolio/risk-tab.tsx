// The "Risiko" tab: the analysis of the listed book and the instant shocks of the whole book.
import { useMemo } from 'react';
import { formatNumber, formatPercent } from '../core/format';
import { Section } from '../core/kit';
import { FigureTile, MutedNote, ProportionBar } from '../markets/widgets';
import { decimal } from '../wealth/numbers';
import { quoteOf, quotePrice } from './fx';
import { signedAmount } from './portfolio-figures';
import { BENCHMARK_CHOICES, type PortfolioData } from './portfolio-tabs';
import { analyseRisk, shockScenarios, type RiskAnalysis } from './risk';

const DASH = '\u2013';
const pct = (v: number | null | undefined, d: number) => (v === null || v === undefined || !Number.isFinite(v) ? DASH : formatPercent(v, d));
const num = (v: number | null | undefined, d: number) => decimal(v, d);

export function RiskTab({ data }: { data: PortfolioData }) {
  const { rows } = data.valuation;
  const bench = data.benchmark ? data.yearHistories[data.benchmark] : undefined;
  const outcome = useMemo(() => analyseRisk(rows, data.yearHistories, bench), [rows, data.yearHistories, bench]);
  const scenarios = useMemo(
    () => shockScenarios(rows, data.currency, (r) => quotePrice(quoteOf(data.quotes, r.position.option!.underlying))),
    [rows, data.currency, data.quotes],
  );
  const benchLabel = BENCHMARK_CHOICES.find((b) => b.symbol === data.benchmark)?.label ?? DASH;
  const amount = (v: number | null) => (v === null ? DASH : `${formatNumber(v, 0)} ${data.currency}`);
  const unvalued = outcome.kind === 'analysis' ? outcome.analysis.unvalued : outcome.unvalued;

  return (
    <>
      {unvalued.length > 0 && (
        <p className="pf-note" role="note" data-testid="risk-unvalued">
          {`Ohne Kurs nicht berücksichtigt: ${unvalued.map((r) => r.position.name).join(', ')}`}
        </p>
      )}
      {outcome.kind === 'none' ? (
        <MutedNote text={data.yearLoading ? 'Berechne Risiko …' : 'Für die Risikoanalyse braucht es mindestens eine börsenkotierte Position mit Kursverlauf.'} />
      ) : (
        <RiskFigures data={data} benchLabel={benchLabel} amount={amount} analysis={outcome.analysis} />
      )}
      <Section title="Szenarien (sofortiger Schock)">
        {scenarios.map((s) => (
          <div className="pf-scenario" key={s.label}>
            <span>{s.label.replace('{0}', data.currency)}</span>
            <span className={`num ${s.effect < -0.004 ? 'pf-down' : ''}`}>{`${signedAmount(s.effect)} ${data.currency}`}</span>
          </div>
        ))}
        <MutedNote text="Optionen über ihr Delta berücksichtigt. Vereinfachte Annahmen, keine Korrelationseffekte." />
      </Section>
    </>
  );
}

function RiskFigures({
  data,
  benchLabel,
  amount,
  analysis: a,
}: {
  data: PortfolioData;
  benchLabel: string;
  amount: (v: number | null) => string;
  analysis: RiskAnalysis;
}) {
  const largestShare = Math.max(...a.contrib.map((c) => (Number.isFinite(c.share) ? c.share : 0)), 0);
  return (
    <>
      {a.unstableTotal && (
        <p className="pf-note" role="note">
          Der Gesamtwert der kotierten Positionen ist null, negativ oder nahe null: Gewichte und Prozentzahlen sind nicht aussagekräftig.
        </p>
      )}
      <div className="pf-figures">
        <FigureTile label="Volatilität p.a." value={pct(a.vol, 1)} sub="Schwankung der Tagesrenditen" />
        <FigureTile label="Value at Risk 95 %" value={amount(a.var)} sub="Verlust, der an 19 von 20 Tagen nicht überschritten wird" />
        <FigureTile label="Expected Shortfall" value={amount(a.es)} sub="Ø Verlust an den schlechtesten 5 % Tagen" />
        <FigureTile label="Grösster Rückgang" value={pct(a.dd, 1)} sub="im letzten Jahr, aktuelle Gewichte" />
      </div>
      <Section title="Kennzahlen">
        <div className="pf-keys">
          <div className="label-value-row">
            <span className="label">{`Beta zu ${benchLabel}`}</span>
            <span className="value">{num(a.beta, 2)}</span>
          </div>
          <div className="label-value-row">
            <span className="label">Sharpe Ratio (ohne risikolosen Zins)</span>
            <span className="value">{num(a.sharpe, 2)}</span>
          </div>
          <div className="label-value-row">
            <span className="label">Effektive Anzahl Positionen</span>
            <span className="value">{num(a.effN, 1)}</span>
          </div>
          <div className="label-value-row">
            <span className="label">Grösste Einzelposition</span>
            <span className="value">{pct(a.maxW, 1)}</span>
          </div>
        </div>
        <div className="pf-segmented" role="group" aria-label="Vergleich">
          {BENCHMARK_CHOICES.map((b) => (
            <button key={b.symbol} type="button" className={b.symbol === data.benchmark ? 'active' : ''} aria-pressed={b.symbol === data.benchmark} onClick={() => data.setBenchmark(b.symbol)}>
              {`Beta zu ${b.label}`}
            </button>
          ))}
        </div>
      </Section>
      <Section title="Risikobeitrag je Position">
        <table className="pf-table">
          <thead>
            <tr>
              <th>TITEL</th>
              <th className="num">GEWICHT</th>
              <th className="num">VOLATILITÄT</th>
              <th className="num">RISIKOANTEIL</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {a.contrib.map((c) => {
              const hot = Number.isFinite(c.share) && c.share > 1.25 * c.w;
              return (
                <tr key={c.row.position.id}>
                  <td translate="no">{c.row.position.name}</td>
                  <td className="num">{pct(c.w, 1)}</td>
                  <td className="num">{pct(c.vol, 0)}</td>
                  <td className={`num ${hot ? 'pf-down' : ''}`}>{pct(c.share, 1)}</td>
                  <td className="pf-bar-cell">
                    <ProportionBar value={Number.isFinite(c.share) ? c.share : 0} max={largestShare} tone={hot ? 'down' : 'gold'} />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
        <MutedNote text="Rot: Position trägt deutlich mehr Risiko bei, als ihr Gewicht vermuten lässt." />
      </Section>
      <Section title="Korrelationen (1 Jahr)">
        <table className="pf-corr">
          <thead>
            <tr>
              <th />
              {a.labels.map((l) => (
                <th key={l} translate="no">
                  {l}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {a.corr.map((line, i) => (
              <tr key={a.labels[i]}>
                <th translate="no">{a.labels[i]}</th>
                {line.map((c, j) =>
                  i === j ? (
                    <td key={j} className="pf-corr-self" />
                  ) : (
                    <td key={j} style={{ background: c >= 0 ? `rgba(201, 180, 143, ${0.5 * Math.abs(c)})` : `rgba(120, 150, 200, ${0.5 * Math.abs(c)})` }}>
                      {decimal(c, 2)}
                    </td>
                  ),
                )}
              </tr>
            ))}
          </tbody>
        </table>
      </Section>
    </>
  );
}
