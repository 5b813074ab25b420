// The calculators: every result is recomputed from the typed inputs on each keystroke.
import { useMemo, useState, type ReactElement, type ReactNode } from 'react';
import { Field, PageHeader, Section, Tabs, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { annualReturn, bond, lossRecovery, mortgage, optionValues, positionSize, savingsPlan } from '../calculators';
import { decimal, percent, readOrZero, whole, DASH } from '../numbers';
import { LabelValueRow } from '../widgets';

type Inputs<K extends string> = Record<K, string>;

function useInputs<K extends string>(defaults: Inputs<K>): [Inputs<K>, (key: K) => (e: { target: { value: string } }) => void, Record<K, number>] {
  const [texts, setTexts] = useState(defaults);
  const set = (key: K) => (e: { target: { value: string } }) => setTexts((t) => ({ ...t, [key]: e.target.value }));
  const values = Object.fromEntries(Object.entries(texts).map(([k, v]) => [k, readOrZero(v as string)])) as Record<K, number>;
  return [texts, set, values];
}

function Inputs<K extends string>({ fields, texts, set }: { fields: readonly { key: K; label: string; hint?: string }[]; texts: Inputs<K>; set: (key: K) => (e: { target: { value: string } }) => void }) {
  return (
    <div className="w-fields">
      {fields.map((f) => (
        <Field key={f.key} label={f.label} hint={f.hint}>
          <TextInput inputMode="decimal" value={texts[f.key]} onChange={set(f.key)} data-testid={`calc-${f.key}`} />
        </Field>
      ))}
    </div>
  );
}

interface TileSpec {
  readonly label: string;
  readonly value: string;
  readonly gold?: boolean;
}

function Tiles({ tiles }: { tiles: readonly TileSpec[] }) {
  return (
    <div className={`w-tiles${tiles.length > 3 ? ' four' : ''}`}>
      {tiles.map((t) => (
        <div className={`w-tile${t.gold ? ' gold' : ''}`} key={t.label}>
          <div className="eyebrow">{t.label}</div>
          <div className="w-tile-value" data-testid={`tile-${t.label}`}>
            {t.value}
          </div>
        </div>
      ))}
    </div>
  );
}

function Note({ children }: { children: ReactNode }) {
  return <div className="w-note">{children}</div>;
}

function PositionCalc() {
  const [texts, set, v] = useInputs({ account: '250000', risk: '1', entry: '84', stop: '80', target: '94' });
  const r = positionSize({ account: v.account, riskPct: v.risk, entry: v.entry, stop: v.stop, target: v.target });
  return (
    <>
      <Inputs
        texts={texts}
        set={set}
        fields={[
          { key: 'account', label: 'Kontogrösse' },
          { key: 'risk', label: 'Risiko pro Trade (%)' },
          { key: 'entry', label: 'Einstieg' },
          { key: 'stop', label: 'Stop' },
          { key: 'target', label: 'Ziel' },
        ]}
      />
      <Tiles
        tiles={[
          { label: 'Stückzahl', value: whole(r.shares), gold: true },
          { label: 'Positionswert', value: whole(r.positionValue) },
          { label: 'Risiko', value: whole(r.risk) },
          { label: 'Chance/Risiko', value: decimal(r.rewardRisk, 2) },
        ]}
      />
      <LabelValueRow label="Gewinn bei Ziel" value={whole(r.gainAtTarget)} />
      <LabelValueRow label="Anteil am Konto" value={percent(r.shareOfAccount, 1)} />
      <LabelValueRow label="Abstand zum Stop" value={percent(r.stopDistance, 2)} />
      <Note>Die Stückzahl ist so gewählt, dass ein Stop höchstens den gewählten Anteil des Kontos kostet (ohne Gebühren und Kurslücken).</Note>
    </>
  );
}

function OptionsCalc() {
  const [texts, set, v] = useInputs({ spot: '180', strike: '200', days: '90', vol: '35', rate: '2' });
  const { call, put } = optionValues({ spot: v.spot, strike: v.strike, days: v.days, volPct: v.vol, ratePct: v.rate }, Date.now());
  const rows: { label: string; pick: (o: typeof call) => number; d: number }[] = [
    { label: 'Theoretischer Wert', pick: (o) => o.price, d: 2 },
    { label: 'Innerer Wert', pick: (o) => o.intrinsic, d: 2 },
    { label: 'Zeitwert', pick: (o) => o.price - o.intrinsic, d: 2 },
    { label: 'Delta', pick: (o) => o.delta, d: 3 },
    { label: 'Gamma', pick: (o) => o.gamma, d: 4 },
    { label: 'Theta pro Tag', pick: (o) => o.theta, d: 4 },
    { label: 'Vega pro Volatilitätspunkt', pick: (o) => o.vega, d: 4 },
  ];
  return (
    <>
      <Inputs
        texts={texts}
        set={set}
        fields={[
          { key: 'spot', label: 'Kurs Basiswert' },
          { key: 'strike', label: 'Strike' },
          { key: 'days', label: 'Restlaufzeit (Tage)' },
          { key: 'vol', label: 'Volatilität (%)' },
          { key: 'rate', label: 'Zins (%)' },
        ]}
      />
      <table className="w-table" style={{ marginTop: 20 }}>
        <thead>
          <tr>
            <th />
            <th className="num">CALL</th>
            <th className="num">PUT</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((r) => (
            <tr key={r.label}>
              <td>{r.label}</td>
              <td className="num">{decimal(r.pick(call), r.d)}</td>
              <td className="num">{decimal(r.pick(put), r.d)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <Note>Black-Scholes für europäische Optionen ohne Dividenden. Werte je Aktie.</Note>
    </>
  );
}

function SavingsCalc() {
  const [texts, set, v] = useInputs({ start: '50000', monthly: '1000', ret: '5', years: '20', inflation: '1.5' });
  const r = useMemo(
    () => savingsPlan({ start: v.start, monthly: v.monthly, returnPct: v.ret, years: v.years, inflationPct: v.inflation }),
    [v.start, v.monthly, v.ret, v.years, v.inflation],
  );
  const top = Math.max(1, ...r.yearly.filter(Number.isFinite));
  return (
    <>
      <Inputs
        texts={texts}
        set={set}
        fields={[
          { key: 'start', label: 'Startkapital' },
          { key: 'monthly', label: 'Sparrate pro Monat' },
          { key: 'ret', label: 'Rendite pro Jahr (%)' },
          { key: 'years', label: 'Jahre' },
          { key: 'inflation', label: 'Teuerung pro Jahr (%)' },
        ]}
      />
      <Tiles
        tiles={[
          { label: 'Endwert', value: whole(r.final), gold: true },
          { label: 'Eingezahlt', value: whole(r.paidIn) },
          { label: 'Erträge', value: whole(r.gains) },
          { label: 'Kaufkraft heute', value: whole(r.purchasingPower) },
        ]}
      />
      <div className="w-bars" data-testid="savings-bars">
        {r.yearly.map((value, i) => (
          <div key={i} title={`Jahr ${i + 1}: ${whole(value)}`} style={{ height: `${Number.isFinite(value) ? Math.max(0, (value / top) * 100) : 0}%` }} />
        ))}
      </div>
    </>
  );
}

function ReturnCalc() {
  const [texts, set, v] = useInputs({ start: '100000', end: '165000', years: '7', loss: '30' });
  const r = annualReturn(v.start, v.end, v.years);
  const l = lossRecovery(v.loss);
  const years = (n: number | null, unit: string) => (n === null ? DASH : `${decimal(n, 1)} ${unit}`);
  return (
    <>
      <Section title="Rendite pro Jahr">
        <Inputs
          texts={texts}
          set={set}
          fields={[
            { key: 'start', label: 'Anfangswert' },
            { key: 'end', label: 'Endwert' },
            { key: 'years', label: 'Jahre' },
          ]}
        />
        <Tiles
          tiles={[
            { label: 'Rendite p.a.', value: percent(r.annual, 2, true), gold: true },
            { label: 'Gesamt', value: percent(r.total, 1, true) },
            { label: 'Verdopplung in', value: years(r.doubling, 'J.') },
          ]}
        />
      </Section>
      <Section title="Verlust aufholen">
        <Inputs texts={texts} set={set} fields={[{ key: 'loss', label: 'Verlust (%)' }]} />
        <Tiles
          tiles={[
            { label: 'Nötiger Gewinn', value: percent(l.gain, 1, true), gold: true },
            { label: 'Bei 7 % p.a.', value: years(l.yearsAt7, 'Jahre') },
            { label: 'Bei 10 % p.a.', value: years(l.yearsAt10, 'Jahre') },
          ]}
        />
      </Section>
    </>
  );
}

function MortgageCalc() {
  const [texts, set, v] = useInputs({ price: '1200000', own: '260000', income: '190000', rate: '1.8' });
  const r = mortgage({ price: v.price, ownFunds: v.own, income: v.income, ratePct: v.rate });
  const verdict =
    r.verdict === 'funds'
      ? 'Zu wenig Eigenmittel: Banken verlangen meist mindestens 20 %.'
      : r.verdict === 'affordable'
        ? 'Tragbar nach der üblichen Faustregel (höchstens ein Drittel des Einkommens).'
        : 'Nicht tragbar nach der üblichen Faustregel – mehr Eigenmittel oder Einkommen nötig.';
  return (
    <>
      <Inputs
        texts={texts}
        set={set}
        fields={[
          { key: 'price', label: 'Kaufpreis' },
          { key: 'own', label: 'Eigenmittel', hint: 'mind. 20 %, davon 10 % hart' },
          { key: 'income', label: 'Bruttoeinkommen pro Jahr' },
          { key: 'rate', label: 'Effektiver Zins (%)' },
        ]}
      />
      <Tiles
        tiles={[
          { label: 'Tragbarkeit', value: percent(r.affordability, 1), gold: r.affordability !== null && r.affordability <= 1 / 3 + 1e-12 },
          { label: 'Belehnung', value: percent(r.loanToValue, 1) },
          { label: 'Hypothek', value: whole(r.mortgage) },
          { label: 'Kosten pro Monat', value: whole(r.monthlyCost) },
        ]}
      />
      <LabelValueRow label="Kalkulatorische Kosten pro Jahr (5 % Zins, 1 % Unterhalt, Amortisation)" value={whole(r.imputedCost)} />
      <LabelValueRow label="Amortisation der 2. Hypothek in 15 Jahren" value={`${whole(r.amortisation)} pro Jahr`} />
      <div className={r.good ? 'w-note w-gold' : 'w-warning'} data-testid="mortgage-verdict">
        {verdict}
      </div>
    </>
  );
}

function BondCalc() {
  const [texts, set, v] = useInputs({ price: '98.5', coupon: '2.25', years: '6' });
  const r = bond({ price: v.price, coupon: v.coupon, years: v.years });
  return (
    <>
      <Inputs
        texts={texts}
        set={set}
        fields={[
          { key: 'price', label: 'Kurs (in % des Nennwerts)' },
          { key: 'coupon', label: 'Kupon (%)' },
          { key: 'years', label: 'Restlaufzeit (Jahre)' },
        ]}
      />
      <Tiles
        tiles={[
          { label: 'Rendite auf Verfall', value: percent(r.yieldToMaturity, 2), gold: true },
          { label: 'Laufende Rendite', value: percent(r.currentYield, 2) },
          { label: 'Duration', value: r.duration === null ? DASH : `${decimal(r.duration, 2)} J.` },
          { label: 'Mod. Duration', value: decimal(r.modifiedDuration, 2) },
        ]}
      />
      <Note>{`Jährliche Kuponzahlung, Rückzahlung zu 100. Ein Zinsanstieg um 1 Prozentpunkt senkt den Kurs um rund ${decimal(r.modifiedDuration, 1)} %.`}</Note>
    </>
  );
}

type Calc = 'position' | 'options' | 'bond' | 'return' | 'savings' | 'mortgage';

const CALCS: Record<Calc, () => ReactElement> = {
  position: PositionCalc,
  options: OptionsCalc,
  bond: BondCalc,
  return: ReturnCalc,
  savings: SavingsCalc,
  mortgage: MortgageCalc,
};

const BUSINESS_TABS: readonly { value: Calc; label: string }[] = [
  { value: 'position', label: 'Positionsgrösse' },
  { value: 'options', label: 'Optionen' },
  { value: 'bond', label: 'Anleihen' },
  { value: 'return', label: 'Rendite' },
  { value: 'savings', label: 'Zinseszins' },
  { value: 'mortgage', label: 'Hypothek' },
];

const PRIVATE_TABS: readonly { value: Calc; label: string }[] = [
  { value: 'savings', label: 'Sparplan' },
  { value: 'mortgage', label: 'Hypothek & Tragbarkeit' },
  { value: 'return', label: 'Rendite' },
];

export default function CalculatorPage() {
  const business = useAppStore((s) => s.settings.edition === 'business');
  const tabs = business ? BUSINESS_TABS : PRIVATE_TABS;
  const [picked, setPicked] = useState<Calc>(tabs[0].value);
  const tab = tabs.some((t) => t.value === picked) ? picked : tabs[0].value;
  const Body = CALCS[tab];
  return (
    <div className="w-page" data-testid="calculator-page">
      <PageHeader eyebrow={business ? 'Research' : 'Vorsorge'} title="Rechner" />
      <Tabs value={tab} options={tabs} onChange={setPicked} />
      <div style={{ marginTop: 24 }}>
        <Body key={tab} />
      </div>
    </div>
  );
}
