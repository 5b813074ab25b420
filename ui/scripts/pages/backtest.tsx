// The backtest page: one symbol's history, a strategy against buying and holding it, with key
// figures, the equity comparison, the signals on the price chart and the list of trades.
import { useMemo, useState } from 'react';
import { marketApi, type HistoryPayload } from '../../charts/market-data';
import { remoteData } from '../../charts/remote-data';
import { PriceChart } from '../../charts/chart/PriceChart';
import type { CompareSeries, IndicatorInstance, ScriptSource } from '../../charts/chart/types';
import { formatDate, formatNumber, formatPercent, formatPrice } from '../../core/format';
import { Button, Field, PageHeader, Section, Select, Tabs, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { DemoDataBadge, FigureTile, MarketDataSignInPrompt, SecuritySearch } from '../../markets/widgets';
import type { BacktestResult, Trade } from '../backtest';
import { computeBacktest } from '../backtest-run';
import { backtestStrategies, strategyInfo, type StrategyKey } from '../strategies';
import { openScriptEditor } from '../script-editor-store';
import { illustrationIndicators, computeBacktestIndicator } from '../backtest-indicators';
import '../scripts.css';

type Period = '1y' | '5y' | 'max';
const periods: readonly { value: Period; label: string }[] = [
  { value: '1y', label: '1 Jahr' },
  { value: '5y', label: '5 Jahre' },
  { value: 'max', label: 'Maximum' },
];

const DASH = '\u2013';
const MINUS = '\u2212';
const BENCHMARK_COLOR = '#8fa3bf';

function signedNumber(v: number | null | undefined, decimals: number): string {
  if (v === null || v === undefined || !Number.isFinite(v)) return DASH;
  const text = formatNumber(Math.abs(v), decimals);
  return v < 0 && /[1-9]/.test(text) ? MINUS + text : text;
}

const pct = (v: number | null | undefined, decimals = 1, sign = false) => formatPercent(v ?? null, decimals, sign);

function tradeDate(t: number): string {
  return formatDate(new Date(t).toISOString().slice(0, 10), 'dd.MM.yy');
}

export default function BacktestPage() {
  const signedIn = useAppStore((s) => s.device.account !== undefined && s.device.account !== null);
  return (
    <div className="bt-page">
      <PageHeader eyebrow="Research" title="Backtest" actions={<DemoDataBadge />} />
      {signedIn ? <Backtest /> : <MarketDataSignInPrompt />}
    </div>
  );
}

function Backtest() {
  const appSymbol = useAppStore((s) => s.symbol);
  const scripts = useAppStore((s) => s.scripts);
  const [symbol, setSymbol] = useState(appSymbol || 'NESN.SW');
  const [period, setPeriod] = useState<Period>('5y');
  const [strategy, setStrategy] = useState<StrategyKey>('sma');
  const [a, setA] = useState('50');
  const [b, setB] = useState('200');
  const [capital, setCapital] = useState('100000');
  const [fee, setFee] = useState('0.1');
  const [chosenScript, setChosenScript] = useState<string | null>(null);

  const info = strategyInfo(strategy);
  const script = scripts.find((s) => s.id === chosenScript) ?? scripts[0] ?? null;

  const history = remoteData<HistoryPayload>(`bt:${symbol}:${period}`, () => marketApi.history(symbol, period));
  const candles = history.data?.candles ?? null;
  const interval = history.data?.interval ?? '1d';

  const outcome = useMemo(
    () =>
      candles === null
        ? null
        : computeBacktest({ candles, strategy, a, b, capital, fee, scriptCode: strategy === 'script' ? (script?.code ?? null) : null }),
    [candles, strategy, a, b, capital, fee, script?.code],
  );

  const chooseStrategy = (key: StrategyKey) => {
    const next = strategyInfo(key);
    setStrategy(key);
    setA(next.fieldA ? String(next.defaults.a) : '');
    setB(next.fieldB ? String(next.defaults.b) : '');
  };
  const editScript = () =>
    openScriptEditor({ id: script?.id, candles: candles ?? undefined, onApply: (id) => setChosenScript(id) });

  return (
    <>
      <div className="bt-form">
        <div className="bt-column">
          <Field label="Titel">
            <SecuritySearch placeholder={symbol} onPick={(r) => setSymbol(r.symbol)} />
          </Field>
          <Field label="Strategie">
            <Select value={strategy} onChange={(e) => chooseStrategy(e.target.value as StrategyKey)}>
              {backtestStrategies.map((s) => (
                <option key={s.value} value={s.value}>
                  {s.label}
                </option>
              ))}
            </Select>
          </Field>
          {strategy === 'script' && (
            <div className="bt-script">
              {scripts.length > 0 ? (
                <>
                  <Field label="Skript">
                    <Select value={script?.id ?? ''} onChange={(e) => setChosenScript(e.target.value)}>
                      {scripts.map((s) => (
                        <option key={s.id} value={s.id}>
                          {s.name}
                        </option>
                      ))}
                    </Select>
                  </Field>
                  <Button onClick={editScript}>Bearbeiten</Button>
                </>
              ) : (
                <Button onClick={editScript}>Skript schreiben</Button>
              )}
            </div>
          )}
          {outcome?.scriptError && (
            <p className="bt-error" data-testid="script-error">
              {outcome.scriptError}
            </p>
          )}
          {strategy === 'script' && !outcome && !script && <p className="bt-error">Noch kein Skript – legen Sie eines an.</p>}
          <p className="bt-description">{info.description}</p>
        </div>
        <div className="bt-column">
          <div className="bt-params">
            {info.fieldA && (
              <Field label={info.fieldA}>
                <TextInput inputMode="decimal" value={a} onChange={(e) => setA(e.target.value)} />
              </Field>
            )}
            {info.fieldB && (
              <Field label={info.fieldB}>
                <TextInput inputMode="decimal" value={b} onChange={(e) => setB(e.target.value)} />
              </Field>
            )}
            <Field label="Startkapital">
              <TextInput inputMode="decimal" value={capital} onChange={(e) => setCapital(e.target.value)} />
            </Field>
            <Field label="Gebühr je Trade (%)">
              <TextInput inputMode="decimal" value={fee} onChange={(e) => setFee(e.target.value)} />
            </Field>
          </div>
          <Tabs value={period} options={periods} onChange={setPeriod} />
        </div>
      </div>
      {history.loading && !candles ? (
        <p className="muted-note">Lade Kursdaten …</p>
      ) : history.error && !candles ? (
        <p className="bt-error">{history.error}</p>
      ) : outcome?.notice ? (
        <p className="muted-note">{outcome.notice}</p>
      ) : outcome?.result && outcome.benchmark && candles ? (
        <Results
          symbol={symbol}
          interval={interval}
          strategy={strategy}
          candles={candles}
          result={outcome.result}
          benchmark={outcome.benchmark}
          scriptId={strategy === 'script' ? script?.id : undefined}
          scripts={scripts}
        />
      ) : null}
      <p className="bt-footnote">
        Ausführung jeweils zum Eröffnungskurs nach dem Signal, ohne Steuern und Dividenden. Vergangene Ergebnisse sind keine
        Garantie für die Zukunft und keine Anlageempfehlung.
      </p>
    </>
  );
}

interface ResultsProps {
  readonly symbol: string;
  readonly interval: string;
  readonly strategy: StrategyKey;
  readonly candles: NonNullable<HistoryPayload['candles']>;
  readonly result: BacktestResult;
  readonly benchmark: BacktestResult;
  readonly scriptId: string | undefined;
  readonly scripts: readonly { readonly id: string; readonly name: string; readonly code: string }[];
}

function Results({ symbol, interval, strategy, candles, result, benchmark, scriptId, scripts }: ResultsProps) {
  const s = result.stats;
  const h = benchmark.stats;
  const compare = useMemo<readonly CompareSeries[]>(
    () => [{ symbol: 'hold', label: 'Kaufen & halten', candles: benchmark.equity, color: BENCHMARK_COLOR }],
    [benchmark],
  );
  const indicators = useMemo<readonly IndicatorInstance[]>(() => illustrationIndicators(strategy, scriptId), [strategy, scriptId]);
  const sources = useMemo<Readonly<Record<string, ScriptSource>>>(
    () => Object.fromEntries(scripts.map((x) => [x.id, { name: x.name, code: x.code }])),
    [scripts],
  );
  const tiles: readonly [string, (st: typeof s) => string][] = [
    ['Endwert', (st) => signedNumber(st.final, 0)],
    ['Rendite pro Jahr', (st) => pct(st.cagr, 1, true)],
    ['Grösster Rückgang', (st) => pct(st.dd)],
    ['Sharpe Ratio', (st) => signedNumber(st.sharpe, 2)],
  ];
  const rows: readonly [string, string, string][] = [
    ['Gesamtrendite', pct(s.total, 1, true), pct(h.total, 1, true)],
    ['Volatilität p.a.', pct(s.vol), pct(h.vol)],
    ['Anzahl Trades', String(s.count), '1'],
    ['Trefferquote', pct(s.win, 0), DASH],
    ['Ø Ergebnis je Trade', pct(s.avg, 1, true), DASH],
    ['Zeit im Markt', pct(s.inMarket, 0), '100 %'],
  ];
  return (
    <>
      <div className="bt-tiles">
        {tiles.map(([label, value]) => (
          <FigureTile key={label} label={label} value={<span data-figure={label}>{value(s)}</span>} sub={`Kaufen & halten ${value(h)}`} />
        ))}
      </div>
      <Section title="Strategie gegenüber Kaufen und Halten">
        <PriceChart
          candles={result.equity}
          indicators={[]}
          mode="line"
          interval="1d"
          height={320}
          compare={compare}
          mainLabel="Strategie"
          viewKey={`equity ${symbol}`}
        />
      </Section>
      <Section title={`Signale im Kursverlauf · ${symbol}`}>
        <PriceChart
          candles={candles}
          indicators={indicators}
          computeIndicator={computeBacktestIndicator}
          scripts={sources}
          mode="line"
          interval={interval}
          height={340}
          markers={result.markers}
          viewKey={`signals ${symbol} ${interval}`}
        />
      </Section>
      <div className="bt-bottom">
        <Section title="Kennzahlen">
          <table className="bt-table bt-figures">
            <tbody>
              {rows.map(([label, mine, bench]) => (
                <tr key={label}>
                  <td>{label}</td>
                  <td className="num" data-figure={label}>
                    {mine}
                  </td>
                  <td className="num muted">{bench}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <p className="bt-caption">Strategie · Kaufen & halten</p>
        </Section>
        <Section title="Trades">
          <div className="bt-trades">
            <table className="bt-table">
              <thead>
                <tr>
                  <th>KAUF</th>
                  <th className="num">PREIS</th>
                  <th>VERKAUF</th>
                  <th className="num">PREIS</th>
                  <th className="num">ERGEBNIS</th>
                </tr>
              </thead>
              <tbody>
                {[...result.trades].reverse().map((t: Trade) => (
                  <tr key={t.entryT} data-trade>
                    <td>{tradeDate(t.entryT)}</td>
                    <td className="num">{formatPrice(t.entry)}</td>
                    <td>{t.exitT === null ? 'offen' : tradeDate(t.exitT)}</td>
                    <td className="num">{t.exit === null ? DASH : formatPrice(t.exit)}</td>
                    <td className={t.ret >= 0 ? 'num tone-up' : 'num tone-down'}>{pct(t.ret, 1, true)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </Section>
      </div>
    </>
  );
}
