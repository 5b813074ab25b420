// Taxes and pension: the three pillars, pillar 3a and the pension-fund buy-in, and the yearly
// tax return with its checklist, figures, securities list and notes.
import { pluralForm } from '../../core/plural';
import { useMemo, useState } from 'react';
import { Check } from 'lucide-react';
import { hostBridge } from '../../core/bridge';
import { currentMonth } from '../../core/format';
import { Button, Field, PageHeader, Section, Select, Switch, Tabs } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { PensionProfile } from '../../core/types';
import { accountBalances } from '../../household/balances';
import { NumberField } from '../number-field';
import { percent, whole } from '../numbers';
import { DEFAULT_RETIREMENT_AGE, pillar3aBalance, pillar3aFigures, pillar3aMaximum, pillar3aPaid, projection } from '../pension';
import { plainDecimal } from '../../portfolio/entry-forms';
import {
  bookingFigures,
  ESTV_PRICE_LIST_URL,
  securitiesCsv,
  securitiesCsvName,
  securitiesList,
  TAX_DOCUMENTS,
  taxYearChoices,
  yearEndBalances,
} from '../tax';
import { LabelValueRow, ProportionBar } from '../widgets';

type Tab = 'pillars' | 'pillar3a' | 'return';

function Tile({ label, value, sub, gold, testId }: { label: string; value: string; sub?: string; gold?: boolean; testId?: string }) {
  return (
    <div className={`w-tile${gold ? ' gold' : ''}`}>
      <div className="eyebrow">{label}</div>
      <div className="w-tile-value" data-testid={testId}>
        {value}
      </div>
      {sub && <div className="figure-sub">{sub}</div>}
    </div>
  );
}

function PillarsTab() {
  const pension = useAppStore((s) => s.pension);
  const accounts = useAppStore((s) => s.accounts);
  const transactions = useAppStore((s) => s.transactions);
  const update = useAppStore((s) => s.updatePension);
  const currency = useAppStore((s) => s.settings.currency);
  const year = Number(currentMonth().slice(0, 4));
  const p = useMemo(() => {
    const balance = pillar3aBalance(accounts, accountBalances(accounts, transactions), pension);
    return projection(pension, balance, pillar3aMaximum(pension), year);
  }, [accounts, transactions, pension, year]);
  const scale = Math.max(p.target, p.ahv + p.pk + p.pillar3);
  const set = (key: keyof PensionProfile) => (v: number | undefined) => update({ [key]: v });
  const rows = [
    { label: '1. Säule · AHV', value: p.ahv },
    { label: '2. Säule · Pensionskasse', value: p.pk },
    { label: '3. Säule · 3a verzehrt über 20 Jahre', value: p.pillar3 },
  ];
  return (
    <>
      <Section title="Angaben">
        <div className="w-fields">
          <NumberField label="Jahrgang" value={pension.birthYear} onValue={set('birthYear')} testId="in-birth" />
          <NumberField
            label="Pensionierung mit"
            suffix="Jahren"
            value={pension.retirementAge}
            emptyValue={DEFAULT_RETIREMENT_AGE}
            onValue={(v) => update({ retirementAge: v ?? DEFAULT_RETIREMENT_AGE })}
            testId="in-retire"
          />
          <NumberField label="AHV-Rente / Monat" hint="laut Auszug oder Schätzung" value={pension.ahvPensionMonthly} onValue={set('ahvPensionMonthly')} />
          <NumberField label="PK-Rente / Monat" hint="laut Vorsorgeausweis" value={pension.pkPensionMonthly} onValue={set('pkPensionMonthly')} />
          <NumberField label="Wunscheinkommen / Monat" hint="oft 70–80 % des Lohns" value={pension.targetIncomeMonthly} onValue={set('targetIncomeMonthly')} />
          <NumberField label="Erwartete Rendite 3a" suffix="%" percent decimals={2} value={pension.expectedReturn} onValue={set('expectedReturn')} testId="in-return" />
        </div>
      </Section>
      <Section title="Einkommen nach der Pensionierung · pro Monat">
        {rows.map((r) => (
          <div className="w-comp-row" key={r.label}>
            <span>{r.label}</span>
            <ProportionBar share={scale > 0 ? r.value / scale : 0} />
            <span className="num">{whole(r.value)}</span>
            <span />
          </div>
        ))}
        <div className="w-result">
          <div>
            <div className={`eyebrow ${p.gap > 0 ? 'down' : 'gold'}`}>{p.gap > 0 ? 'Vorsorgelücke' : 'Überdeckung'}</div>
            <div className={`w-result-value ${p.gap > 0 ? 'w-down' : 'w-gold'}`} data-testid="pension-gap">
              {whole(Math.abs(p.gap))} <span className="w-title-currency">{`${currency} / Monat`}</span>
            </div>
          </div>
          <div className="muted" data-testid="pension-years">
            {p.years === null || p.capital === null
              ? 'Jahrgang eingeben für die Projektion.'
              : pluralForm(
                  p.years,
                  'Noch {0} Jahr bis zur Pensionierung. 3a-Guthaben dann rund {1} {2}.',
                  'Noch {0} Jahre bis zur Pensionierung. 3a-Guthaben dann rund {1} {2}.',
                )
                  .replace('{0}', String(p.years))
                  .replace('{1}', whole(p.capital))
                  .replace('{2}', currency)}
          </div>
        </div>
        <div className="w-note">
          Vereinfachte Schätzung ohne Teuerung und ohne Steuern auf Renten und Kapitalbezüge. Den genauen AHV-Anspruch zeigt ein Auszug aus dem individuellen Konto (IK) bei
          der Ausgleichskasse, die PK-Leistungen der Vorsorgeausweis.
        </div>
      </Section>
    </>
  );
}

function Pillar3aTab() {
  const pension = useAppStore((s) => s.pension);
  const accounts = useAppStore((s) => s.accounts);
  const transactions = useAppStore((s) => s.transactions);
  const taxYears = useAppStore((s) => s.taxYears);
  const update = useAppStore((s) => s.updatePension);
  const updateTaxYear = useAppStore((s) => s.updateTaxYear);
  const currency = useAppStore((s) => s.settings.currency);
  const year = Number(currentMonth().slice(0, 4));
  const record = taxYears.find((t) => t.year === year);
  const f = useMemo(() => pillar3aFigures(pillar3aPaid({ accounts, transactions, taxYears }, year), pension), [accounts, transactions, taxYears, year, pension]);
  const set = (key: keyof PensionProfile) => (v: number | undefined) => update({ [key]: v });
  const buyIn = record?.pkBuyIn;
  return (
    <>
      <div className="w-tiles four">
        <Tile label={`Eingezahlt ${year}`} value={whole(f.paid)} sub={f.manual ? 'manuell erfasst' : 'aus Überträgen auf 3a-Konten'} testId="tax-paid" />
        <Tile
          label="Höchstbetrag"
          value={whole(f.maximum)}
          sub={pension.employedWithPk !== false ? 'mit Pensionskasse' : 'ohne PK: 20 % des Erwerbseinkommens'}
          testId="tax-max"
        />
        <Tile label="Noch möglich" value={whole(f.open)} sub="Einzahlung bis 31. Dezember" testId="tax-open" />
        <Tile label="Steuerersparnis" value={whole(f.saving)} sub={`bei Grenzsteuersatz ${percent(f.rate)}`} gold testId="tax-saving" />
      </div>
      <Section title="Angaben">
        <div style={{ marginBottom: 16 }}>
          <Switch checked={pension.employedWithPk !== false} label="Ich bin bei einer Pensionskasse versichert" onChange={(v) => update({ employedWithPk: v })} />
        </div>
        <div className="w-fields">
          <NumberField label="Grenzsteuersatz" suffix="%" hint="Bund, Kanton und Gemeinde zusammen" percent decimals={1} value={pension.marginalTaxRate} onValue={set('marginalTaxRate')} />
          <NumberField label="Bruttoeinkommen pro Jahr" value={pension.grossIncome} onValue={set('grossIncome')} testId="in-income" />
          <NumberField
            label={`3a-Einzahlungen ${year}`}
            hint="leer = aus Buchungen berechnen"
            value={record?.pillar3a}
            onValue={(v) => updateTaxYear(year, { pillar3a: v })}
            testId="in-3a"
          />
          <NumberField label="PK-Guthaben" value={pension.pkBalance} onValue={set('pkBalance')} />
        </div>
      </Section>
      <Section title="Einkauf in die Pensionskasse">
        <div className="w-fields">
          <NumberField label="Einkaufspotenzial laut Vorsorgeausweis" value={pension.pkBuyInPotential} onValue={set('pkBuyInPotential')} />
          <NumberField label={`Geplanter Einkauf ${year}`} value={buyIn} onValue={(v) => updateTaxYear(year, { pkBuyIn: v })} />
          <Field label="Geschätzte Steuerersparnis">
            <div className="w-result-value w-gold" style={{ fontSize: 22 }} data-testid="buyin-saving">
              {`${whole((buyIn ?? 0) * f.rate)} ${currency}`}
            </div>
          </Field>
        </div>
        <div className="w-note">
          Eingekaufte Beträge dürfen in den folgenden drei Jahren nicht als Kapital bezogen werden. Ein Einkauf über mehrere Jahre verteilt bricht die Progression oft besser als
          ein einzelner grosser.
        </div>
      </Section>
      <Section title="Tipps">
        <div className="w-tips">
          <p>Mehrere 3a-Konten eröffnen: Beim Bezug lassen sie sich auf verschiedene Jahre verteilen, was die Steuer auf der Auszahlung senken kann.</p>
          <p>Wertschriften statt Konto: Bei langem Anlagehorizont kann eine 3a-Lösung mit Aktienanteil deutlich mehr Rendite bringen – mit Schwankungen.</p>
          <p>Früh im Jahr einzahlen: Das Geld arbeitet länger. Wichtig ist nur, dass die Einzahlung vor dem 31. Dezember gutgeschrieben ist.</p>
        </div>
      </Section>
    </>
  );
}

function ReturnTab() {
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const transactions = useAppStore((s) => s.transactions);
  const positions = useAppStore((s) => s.positions);
  const taxYears = useAppStore((s) => s.taxYears);
  const updateTaxYear = useAppStore((s) => s.updateTaxYear);
  const toast = useAppStore((s) => s.toast);
  const currency = useAppStore((s) => s.settings.currency);
  const thisYear = Number(currentMonth().slice(0, 4));
  const [year, setYear] = useState(thisYear - 1);
  const record = taxYears.find((t) => t.year === year);
  const checklist = record?.checklist ?? {};
  const checked = TAX_DOCUMENTS.filter((d) => checklist[d.id]).length;
  const figures = useMemo(() => bookingFigures({ accounts, categories, transactions }, year), [accounts, categories, transactions, year]);
  const balances = useMemo(() => yearEndBalances({ accounts, transactions }, year), [accounts, transactions, year]);
  const securities = useMemo(() => securitiesList(positions, year), [positions, year]);

  const exportCsv = async () => {
    try {
      if (await hostBridge.saveFile(securitiesCsvName(year), securitiesCsv(securities), 'csv', 'CSV')) toast('Wertschriftenverzeichnis gespeichert');
    } catch (e) {
      toast(e instanceof Error ? e.message : String(e), 'error');
    }
  };

  return (
    <>
      <div className="w-toolbar">
        <Field label="Steuerjahr">
          <Select value={String(year)} onChange={(e) => setYear(Number(e.target.value))} data-testid="tax-year">
            {taxYearChoices(thisYear).map((y) => (
              <option key={y} value={y}>
                {y}
              </option>
            ))}
          </Select>
        </Field>
        <div className="muted" style={{ paddingBottom: 10 }}>{`Abgabe in den meisten Kantonen bis 31. März ${year + 1}, Fristerstreckung meist online möglich.`}</div>
      </div>
      <div className="w-cols">
        <Section title={`Unterlagen · ${checked} von ${TAX_DOCUMENTS.length} bereit`}>
          {TAX_DOCUMENTS.map((d) => {
            const done = checklist[d.id] === true;
            return (
              <button
                type="button"
                key={d.id}
                className={`w-check${done ? ' done' : ''}`}
                onClick={() => updateTaxYear(year, { checklist: { ...checklist, [d.id]: !done } })}
                data-testid={`doc-${d.id}`}
              >
                <span className="w-check-box">{done && <Check size={12} />}</span>
                <span>
                  <div className="w-check-label">{d.label}</div>
                  <div className="w-asset-sub">{d.hint}</div>
                </span>
              </button>
            );
          })}
        </Section>
        <div>
          <Section title={`Aus Ihren Buchungen ${year}`}>
            {figures.map((f) => (
              <LabelValueRow key={f.label} label={f.label} value={`${whole(f.amount)} ${currency}`} />
            ))}
          </Section>
          <Section title={`Vermögen per 31.12.${year}`}>
            {balances.map((b) => (
              <LabelValueRow key={b.account.id} label={<span translate="no">{b.account.name}</span>} value={`${whole(b.balance, 2)} ${currency}`} />
            ))}
          </Section>
          <Section
            title="Wertschriftenverzeichnis"
            right={
              securities.length > 0 && (
                <Button small variant="ghost" onClick={() => void exportCsv()}>
                  CSV exportieren
                </Button>
              )
            }
          >
            {securities.length === 0 ? (
              <div className="w-note">{`Keine Wertschriften per 31.12.${year}.`}</div>
            ) : (
              securities.map((s) => (
                <LabelValueRow
                  key={s.position.id}
                  label={<span translate="no">{s.position.name}</span>}
                  value={<span translate="no">{`${plainDecimal(s.quantity)} · ${s.position.currency}`}</span>}
                />
              ))
            )}
            <div className="w-note">{`Steuerwerte per Jahresende publiziert die ESTV in der Kursliste (${ESTV_PRICE_LIST_URL}).`}</div>
          </Section>
          <Section title="Notizen">
            <textarea
              className="input w-textarea"
              value={record?.notes ?? ''}
              placeholder="z.B. Weiterbildung Mai, Zahnarzt nicht von der Kasse gedeckt …"
              onChange={(e) => updateTaxYear(year, { notes: e.target.value })}
            />
          </Section>
        </div>
      </div>
    </>
  );
}

export default function TaxesPage() {
  const [tab, setTab] = useState<Tab>('pillars');
  return (
    <div className="w-page" data-testid="taxes-page">
      <PageHeader eyebrow="Vorsorge" title="Steuern & Vorsorge" />
      <Tabs
        value={tab}
        onChange={setTab}
        options={[
          { value: 'pillars', label: 'Drei Säulen' },
          { value: 'pillar3a', label: 'Säule 3a & PK-Einkauf' },
          { value: 'return', label: 'Steuererklärung' },
        ]}
      />
      <div style={{ marginTop: 24 }}>
        {tab === 'pillars' && <PillarsTab />}
        {tab === 'pillar3a' && <Pillar3aTab />}
        {tab === 'return' && <ReturnTab />}
      </div>
    </div>
  );
}
