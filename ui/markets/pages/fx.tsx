// "Devisen & Zinsen": cross rates, main pairs, the converter, indicative bank rates and country rates.
import { useMemo, useState } from 'react';
import { macroApi, type WorldValue } from '../../charts/market-data';
import { historyFeed, quoteFeed, remoteData } from '../../charts/remote-data';
import { formatNumber } from '../../core/format';
import { Field, Section, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { fxPairSymbol } from '../../portfolio/fx';
import { bankRates, convertAmount, crossRate, francValues, marginOf, readDecimal } from '../fx-rates';
import { figuresOf } from '../instrument-rows';
import { fxCurrencies, mainPairs, rateCountries, rateIndicators } from '../instruments';
import { ChoiceField, DASH, InstrumentTable, MarketPage, useSignedIn } from '../overview-view';
import { MutedNote } from '../widgets';

const francPairs = fxCurrencies.filter((c) => c !== 'CHF').map((c) => fxPairSymbol(c, 'CHF'));
const pairSymbols = mainPairs.map((p) => p.symbol);
const quoteSymbols = [...new Set([...francPairs, ...pairSymbols])];
const currencyChoices = fxCurrencies.map((c) => [c, c] as const);
const rate4 = (v: number | undefined) => (v === undefined ? DASH : formatNumber(v, 4));

export default function FxPage() {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const quotes = quoteFeed(quoteSymbols, 30_000, 'mk-fx');
  const histories = historyFeed(pairSymbols, '1y', 'mk-fx');
  const figures = useMemo(() => figuresOf(histories.data), [histories.data]);
  const values = francValues(fxCurrencies, (s) => quotes.get(s));
  return (
    <MarketPage eyebrow="Märkte" title="Devisen & Zinsen">
      <Section title="Kreuzkurse · 1 Einheit Zeile in Spalte">
        <table className="mk-table mk-grid-table" data-testid="cross-rates">
          <thead>
            <tr>
              <th />
              {fxCurrencies.map((c) => (
                <th key={c}>{c}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {fxCurrencies.map((row) => (
              <tr key={row}>
                <td className="mk-gold">{row}</td>
                {fxCurrencies.map((col) => (
                  <td key={col} className={row === col ? 'tone-muted' : undefined}>
                    {row === col ? '1' : rate4(crossRate(values, row, col))}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </Section>
      <Section title="Wichtige Paare">
        <InstrumentTable
          heads={['PAAR', 'KURS', 'HEUTE', '1 JAHR', '12 MONATE']}
          columns={['price', 'today', 'whole', 'spark']}
          priceDecimals={4}
          rows={mainPairs.map((p) => ({
            symbol: p.symbol,
            name: p.name,
            quote: quotes.get(p.symbol),
            figures: figures(p.symbol),
            cells: { price: rate4(quotes.get(p.symbol)?.price || undefined) },
          }))}
          onPick={openSecurity}
        />
        <MutedNote text="Spalten: Kurs · heute · 1 Jahr · Verlauf 12 Monate" />
      </Section>
      <Converter values={values} />
      <BankRates values={values} />
      <CountryRates />
    </MarketPage>
  );
}

function Converter({ values }: { readonly values: ReturnType<typeof francValues> }) {
  const [amount, setAmount] = useState('1000');
  const [from, setFrom] = useState('CHF');
  const [to, setTo] = useState('EUR');
  const rate = crossRate(values, from, to);
  const result = convertAmount(amount, rate);
  return (
    <Section title="Währungsrechner">
      <div className="mk-form">
        <Field label="Betrag">
          <TextInput value={amount} onChange={(e) => setAmount(e.target.value)} inputMode="decimal" />
        </Field>
        <ChoiceField label="Von" value={from} options={currencyChoices} onChange={setFrom} />
        <ChoiceField label="In" value={to} options={currencyChoices} onChange={setTo} />
      </div>
      <div className="eyebrow">Ergebnis</div>
      <div className="mk-result" data-testid="converter-result">
        {result === undefined ? DASH : `${formatNumber(result, 2)} ${to}`}
      </div>
      {Number.isNaN(readDecimal(amount)) && amount.trim() !== '' && <p className="mk-error">Bitte einen Betrag als Zahl eingeben.</p>}
      <MutedNote text={`1 ${from} = ${rate4(rate)} ${to} · Mittelkurs ohne Bankmarge`} />
    </Section>
  );
}

function BankRates({ values }: { readonly values: ReturnType<typeof francValues> }) {
  const stored = useAppStore((s) => s.settings.fxBankMargin);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const [transfer, setTransfer] = useState(() => String(typeof stored === 'number' && Number.isFinite(stored) ? stored : 1.5));
  const [cash, setCash] = useState('4');
  const rows = bankRates(values, marginOf(transfer), marginOf(cash));
  const changeTransfer = (text: string) => {
    setTransfer(text);
    const v = readDecimal(text);
    if (Number.isFinite(v)) updateSettings({ fxBankMargin: v });
  };
  return (
    <Section title="Bankkurse für Franken (Richtwerte)">
      <div className="mk-form">
        <Field label="Marge Devisen (%)">
          <TextInput value={transfer} onChange={(e) => changeTransfer(e.target.value)} inputMode="decimal" />
        </Field>
        <Field label="Marge Noten (%)">
          <TextInput value={cash} onChange={(e) => setCash(e.target.value)} inputMode="decimal" />
        </Field>
      </div>
      <MutedNote text="Grossbanken rechnen für Überweisungen (Devisen) und Bargeld (Noten) mit Aufschlägen auf den Mittelkurs. Tragen Sie die Marge Ihrer Bank ein, um den effektiven Kurs zu sehen." />
      <table className="mk-table mk-grid-table" data-testid="bank-rates">
        <thead>
          <tr>
            {['WÄHRUNG', 'MITTELKURS', 'DEVISEN KAUF', 'DEVISEN VERKAUF', 'NOTEN KAUF', 'NOTEN VERKAUF'].map((h) => (
              <th key={h}>{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((r) => (
            <tr key={r.currency}>
              <td>{r.per === 100 ? `100 ${r.currency} in CHF` : `${r.currency} in CHF`}</td>
              <td>{rate4(r.mid)}</td>
              <td>{rate4(r.transferBuy)}</td>
              <td>{rate4(r.transferSell)}</td>
              <td>{rate4(r.cashBuy)}</td>
              <td>{rate4(r.cashSell)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <MutedNote text="«Kauf» = die Bank kauft die Fremdwährung von Ihnen, «Verkauf» = Sie kaufen sie bei der Bank. Keine Kurse einer bestimmten Bank." />
    </Section>
  );
}

function CountryRates() {
  const signedIn = useSignedIn();
  const data = remoteData<Record<string, readonly WorldValue[]>>(signedIn ? 'mk-fx-world' : null, async () => {
    const lists = await Promise.all(rateIndicators.map((i) => macroApi.world(i.key)));
    return Object.fromEntries(rateIndicators.map((i, n) => [i.key, lists[n]]));
  });
  const lookup = (key: string, iso3: string) => data.data?.[key]?.find((v) => v.iso3 === iso3);
  return (
    <Section title="Zinsen, Inflation und Staatsfinanzen">
      {data.error ? (
        <p className="mk-error">{data.error}</p>
      ) : !data.data ? (
        <MutedNote text="Lade Daten der Weltbank …" />
      ) : (
        <table className="mk-table mk-grid-table" data-testid="country-rates">
          <thead>
            <tr>
              <th>LAND</th>
              {rateIndicators.map((i) => (
                <th key={i.key}>{i.label.toUpperCase()}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rateCountries.map((c) => (
              <tr key={c.iso3}>
                <td>{c.name}</td>
                {rateIndicators.map((i) => {
                  const v = lookup(i.key, c.iso3);
                  const known = v && typeof v.value === 'number' && Number.isFinite(v.value);
                  return (
                    <td
                      key={i.key}
                      title={known ? `Jahr ${v.year}` : undefined}
                      className={known && v.value! < 0 && i.key !== 'debt' ? 'tone-down' : undefined}
                    >
                      {known ? `${formatNumber(v.value!, 1)} %` : DASH}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <MutedNote text="Quelle: Weltbank (CC BY 4.0), jeweils letzter verfügbarer Jahreswert. Kreditzins = durchschnittlicher Zins für Bankkredite, nicht der Leitzins der Notenbank." />
    </Section>
  );
}
