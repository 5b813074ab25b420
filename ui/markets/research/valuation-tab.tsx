import { useState } from 'react';
import { Field, Section, TextInput } from '../../core/kit';
import type { SecurityViewProps } from '../security/overview-tab';
import { FigureTile, MutedNote } from '../widgets';
import { discountedCashFlow, readPercentField } from './dcf';
import { DASH, largeText, numText, pctText, toneOf } from './figure-text';
import { finite, listOf } from './research-types';
import { dcfBasis } from './statements';

/** Price / moving average − 1, when both are known. */
const distance = (price: number | undefined, average: number | undefined) =>
  price !== undefined && average !== undefined && average !== 0 ? price / average - 1 : undefined;

export function ValuationTab({ fundamentals, currency, price }: SecurityViewProps) {
  const v = fundamentals?.valuation;
  const p = fundamentals?.profitability;
  const bvps = finite(v?.bookValuePerShare);
  return (
    <div className="research">
      <div className="tiles four">
        <FigureTile label="Marktkapitalisierung" value={largeText(finite(v?.marketCap))} />
        <FigureTile label="Unternehmenswert (EV)" value={largeText(finite(v?.enterpriseValue))} />
        <FigureTile label="Aktien ausstehend" value={largeText(finite(v?.sharesOutstanding))} />
        <FigureTile label="KGV (aktuell)" value={numText(finite(v?.pe), 1)} />
        <FigureTile label="KGV (erwartet)" value={numText(finite(v?.forwardPe), 1)} />
        <FigureTile label="PEG" value={numText(finite(v?.peg), 2)} />
        <FigureTile label="Buchwert je Aktie" value={bvps === undefined ? DASH : `${numText(bvps)} ${currency}`} />
        <FigureTile label="Kurs-Buchwert (KBV)" value={numText(finite(v?.pb), 2)} />
        <FigureTile label="Kurs-Umsatz (KUV)" value={numText(finite(v?.ps), 2)} />
        <FigureTile label="EV / EBITDA" value={numText(finite(v?.evEbitda), 1)} />
        <FigureTile label="Abstand 50-Tage-Schnitt" value={<Signed value={distance(price, finite(v?.ma50))} />} />
        <FigureTile label="Abstand 200-Tage-Schnitt" value={<Signed value={distance(price, finite(v?.ma200))} />} />
      </div>
      <Section title="Rentabilität und Wachstum">
        <div className="tiles four">
          <FigureTile label="Bruttomarge" value={pctText(finite(p?.grossMargin), 1)} />
          <FigureTile label="Betriebsmarge" value={pctText(finite(p?.operatingMargin), 1)} />
          <FigureTile label="Nettomarge" value={pctText(finite(p?.profitMargin), 1)} />
          <FigureTile label="Eigenkapitalrendite (ROE)" value={pctText(finite(p?.roe), 1)} />
          <FigureTile label="Gesamtkapitalrendite (ROA)" value={pctText(finite(p?.roa), 1)} />
          <FigureTile label="Umsatzwachstum (Vorjahr)" value={<Signed value={finite(p?.revenueGrowthYoy)} />} />
          <FigureTile label="Gewinnwachstum (Vorjahr)" value={<Signed value={finite(p?.epsGrowthYoy)} />} />
        </div>
      </Section>
      <DcfCalculator key={currency} {...{ fundamentals, currency, price }} />
    </div>
  );
}

function Signed({ value }: { readonly value: number | undefined }) {
  return <span className={toneOf(value)}>{pctText(value, 1, true)}</span>;
}

function DcfCalculator({ fundamentals, currency, price }: Pick<SecurityViewProps, 'fundamentals' | 'currency' | 'price'>) {
  const [growth, setGrowth] = useState('6');
  const [discount, setDiscount] = useState('8');
  const [terminal, setTerminal] = useState('2');
  const statements = fundamentals?.statements;
  const { fcf, netDebt } = dcfBasis(listOf(statements?.cashflow?.yearly), listOf(statements?.balance?.yearly));
  const shares = finite(fundamentals?.valuation?.sharesOutstanding);
  if (fcf === undefined || fcf === 0 || shares === undefined || shares <= 0) {
    return (
      <Section title="DCF-Rechner · eigene Annahmen">
        <MutedNote text="Für den DCF-Rechner braucht es Free Cashflow und Aktienzahl – bei diesem Titel nicht verfügbar." />
      </Section>
    );
  }
  const result = discountedCashFlow({
    freeCashFlow: fcf,
    netDebt,
    shares,
    growth: readPercentField(growth),
    discount: readPercentField(discount),
    terminalGrowth: readPercentField(terminal),
  });
  const upside = result && price !== undefined ? result.perShare / price - 1 : undefined;
  const field = (label: string, value: string, set: (v: string) => void) => (
    <Field label={label} hint={Number.isNaN(readPercentField(value)) ? 'Bitte eine Zahl eingeben' : undefined}>
      <TextInput inputMode="decimal" value={value} onChange={(e) => set(e.target.value)} />
    </Field>
  );
  return (
    <Section title="DCF-Rechner · eigene Annahmen">
      <div className="dcf">
        <div className="dcf-inputs">
          {field('FCF-Wachstum Jahr 1–10 (%)', growth, setGrowth)}
          {field('Diskontsatz (%)', discount, setDiscount)}
          {field('Ewiges Wachstum (%)', terminal, setTerminal)}
        </div>
        <div className="tiles three">
          <FigureTile label="Free Cashflow (letztes Jahr)" value={`${largeText(fcf)} ${currency}`} />
          <FigureTile label="Nettoverschuldung" value={`${largeText(netDebt)} ${currency}`} />
          <FigureTile label="Anteil Endwert" value={pctText(result?.terminalShare, 0)} />
        </div>
        <div className="dcf-result">
          <div className="eyebrow">Innerer Wert je Aktie</div>
          <div className="dcf-value gold" data-testid="dcf-value">
            {result ? `${numText(result.perShare)} ${currency}` : DASH}
          </div>
          {upside !== undefined && <div className={toneOf(upside)}>{`${pctText(upside, 1, true)} zum Kurs`}</div>}
        </div>
        <MutedNote text="Modellrechnung mit Ihren Annahmen. Kleine Änderungen am Diskontsatz verändern das Resultat stark. Keine Anlageempfehlung." />
      </div>
    </Section>
  );
}
