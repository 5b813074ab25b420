// The chart panel: the price chart of one symbol with its controls for interval, range, chart
// type, logarithmic scale, indicators, drawing tools, magnet and comparison symbols.
import { useMemo, useState } from 'react';
import { X } from 'lucide-react';
import { useAppStore } from '../core/store';
import { SecuritySearch } from '../markets/widgets/SecuritySearch';
import { percentPointsText, toneOf } from '../markets/research/figure-text';
import { PriceChart } from './chart/PriceChart';
import { compareColors } from './chart/theme';
import type { ChartMode, CompareSeries, IndicatorInstance, ScriptSource } from './chart/types';
import { alertLevels } from './alerts/alerts';
import { chartTypes, performance, readChartIndicators } from './chart-settings';
import { MenuButton, Segmented, Toggle } from './controls';
import { computePanelIndicator, defaultPanelIndicators, indicatorChipLabel } from './panel-indicators';
import { drawingLayer } from './drawings/layer';
import { useSymbolDrawings } from './drawings/symbol-drawings';
import { drawingToolGroups, findDrawingTool } from './drawings/tools';
import { IndicatorPicker } from './IndicatorPicker';
import { intervalChoices, marketApi, rangeChoices, type HistoryPayload } from './market-data';
import type { Candle } from './market-types';
import { remoteData, useSignedIn } from './remote-data';
import './chart-panel.css';

export interface ChartPanelProps {
  readonly symbol: string;
  readonly baseHeight?: number;
  readonly defaultRange?: string;
  readonly defaultInterval?: string;
  /** Hides the range choice, the performance, the indicator chips, the comparison and the footer. */
  readonly compact?: boolean;
  /** Called when the user changes the interval or the range. */
  readonly onState?: (state: { readonly interval: string; readonly range: string }) => void;
}

const MAX_COMPARE = 6;
const MAX_CHIPS = 6;
const MINUTE_REFRESH_MS = 60_000;
const dailyRanges = rangeChoices.filter((r) => r.value !== '1d' && r.value !== '5d');

export function ChartPanel({ symbol, baseHeight = 440, defaultRange = '1y', defaultInterval = '1d', compact = false, onState }: ChartPanelProps) {
  const signedIn = useSignedIn();
  const storedIndicators = useAppStore((s) => s.settings.chartIndicators);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const scriptList = useAppStore((s) => s.scripts);
  const { drawings, onDraw, onUpdate, onDelete } = useSymbolDrawings(symbol);
  const setDrawings = useAppStore((s) => s.setDrawings);
  const alerts = useAppStore((s) => s.alerts);

  const [interval, setInterval] = useState(defaultInterval);
  const [range, setRange] = useState(defaultRange);
  const [mode, setMode] = useState<ChartMode>('candle');
  const [log, setLog] = useState(false);
  const [magnet, setMagnet] = useState(false);
  const [tool, setTool] = useState('none');
  const [compare, setCompare] = useState<readonly string[]>([]);
  const [searching, setSearching] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);

  const indicators = useMemo(() => readChartIndicators(storedIndicators, defaultPanelIndicators), [storedIndicators]);
  const setIndicators = (list: readonly IndicatorInstance[]) => updateSettings({ chartIndicators: list });
  const scripts = useMemo(() => {
    const map: Record<string, ScriptSource> = {};
    for (const s of scriptList) map[s.id] = { name: s.name, code: s.code };
    return map;
  }, [scriptList]);
  const levels = useMemo(() => alertLevels(alerts, symbol), [alerts, symbol]);

  const bars = remoteData<HistoryPayload>(
    signedIn ? `panel:${symbol}:${interval}:${range}` : null,
    () => marketApi.bars(symbol, interval, range),
    interval.endsWith('m') ? MINUTE_REFRESH_MS : 0,
  );
  const compared = remoteData<readonly (readonly Candle[])[]>(
    signedIn && compare.length > 0 ? `panel-cmp:${compare.join(',')}:${interval}:${range}` : null,
    () =>
      Promise.all(
        compare.map((s) =>
          marketApi.bars(s, interval, range).then(
            (p) => p.candles ?? [],
            () => [] as readonly Candle[],
          ),
        ),
      ),
  );
  const candles = bars.data?.candles ?? [];
  const series = useMemo<readonly CompareSeries[]>(
    () => compare.map((s, i) => ({ symbol: s, candles: compared.data?.[i] ?? [], color: compareColors[i % compareColors.length] })),
    [compare, compared.data],
  );

  const changeInterval = (value: string) => {
    setInterval(value);
    onState?.({ interval: value, range });
  };
  const changeRange = (value: string) => {
    setRange(value);
    onState?.({ interval, range: value });
  };
  const comparing = compare.length > 0;
  const chooseTool = (id: string) => setTool((t) => (t === id ? 'none' : id));
  const addCompare = (pick: string) => {
    const up = pick.toUpperCase();
    if (up !== symbol.toUpperCase() && !compare.some((c) => c.toUpperCase() === up)) setCompare([...compare, pick]);
    setTool('none');
    setSearching(false);
  };

  const perf = compact ? undefined : performance(candles);
  const activeTool = tool === 'none' ? undefined : findDrawingTool(tool);

  return (
    <div className="chart-panel" data-symbol={symbol}>
      <div className="row">
        <Segmented label="Intervall" value={interval} options={intervalChoices} onChange={changeInterval} />
        {interval === '1d' && !compact && <Segmented label="Zeitraum" value={range} options={dailyRanges} onChange={changeRange} />}
        <span className="spacer" />
        {perf !== undefined && <span className={`perf ${toneOf(perf)}`}>{percentPointsText(perf * 100, 2)}</span>}
        <MenuButton
          label={chartTypes.find((t) => t.value === mode)?.label ?? mode}
          items={chartTypes.map((t) => ({ key: t.value, label: t.label, active: t.value === mode }))}
          onPick={(k) => setMode(k as ChartMode)}
        />
        <Toggle on={log} onChange={setLog}>
          LOG
        </Toggle>
      </div>
      <div className="row">
        <button type="button" className="chip-btn" onClick={() => setPickerOpen(true)}>
          INDIKATOREN {indicators.length}
        </button>
        {!compact &&
          indicators.slice(0, MAX_CHIPS).map((ind) => (
            <span key={ind.id} className="chip">
              <span translate="no">{indicatorChipLabel(ind, scripts)}</span>
              <button type="button" title="Entfernen" aria-label="Entfernen" onClick={() => setIndicators(indicators.filter((i) => i.id !== ind.id))}>
                <X size={11} />
              </button>
            </span>
          ))}
        {drawingToolGroups.map((g) => (
          <MenuButton
            key={g.group}
            label={g.group.toUpperCase()}
            marked={g.tools.some((t) => t.id === tool)}
            disabled={comparing}
            items={g.tools.map((t) => ({ key: t.id, label: t.label, hint: t.clicks === 1 ? '1 Klick' : `${t.clicks} Klicks`, active: t.id === tool }))}
            onPick={chooseTool}
          />
        ))}
        <Toggle on={magnet} onChange={setMagnet} title="Punkte an Eröffnung, Hoch, Tief oder Schluss einrasten">
          MAGNET
        </Toggle>
        {drawings.length > 0 && (
          <>
            <button type="button" className="chip-btn" title="Letzte Zeichnung entfernen" aria-label="Letzte Zeichnung entfernen" onClick={() => onDelete(drawings[drawings.length - 1].id)}>
              ↶
            </button>
            <button type="button" className="chip-btn" title="Alle Zeichnungen löschen" aria-label="Alle Zeichnungen löschen" onClick={() => setDrawings(symbol, [])}>
              ⌫
            </button>
          </>
        )}
        {!compact && (
          <>
            <span className="eyebrow-label">VERGLEICH</span>
            {series.map((s) => (
              <span key={s.symbol} className="chip">
                <span className="swatch" style={{ background: s.color }} />
                <span translate="no">{s.symbol}</span>
                <button type="button" title={`${s.symbol} entfernen`} aria-label={`${s.symbol} entfernen`} onClick={() => setCompare(compare.filter((c) => c !== s.symbol))}>
                  <X size={11} />
                </button>
              </span>
            ))}
            {compare.length < MAX_COMPARE && (
              <Toggle on={searching} onChange={setSearching}>
                TITEL
              </Toggle>
            )}
          </>
        )}
      </div>
      {searching && !compact && compare.length < MAX_COMPARE && (
        <div className="compare-search">
          <SecuritySearch autoFocus placeholder="Titel zum Vergleichen suchen" onPick={(r) => addCompare(r.symbol)} />
        </div>
      )}
      {activeTool && (
        <div className="hint">
          {`${activeTool.label}: ${activeTool.clicks === 1 ? 'in den Chart klicken' : `${activeTool.clicks} Punkte in den Chart klicken`} · Esc bricht ab`}
        </div>
      )}
      <div className="box">
        {bars.loading && candles.length === 0 ? (
          <div className="state" style={{ height: baseHeight }}>
            Lade Kursverlauf …
          </div>
        ) : bars.error && candles.length === 0 ? (
          <div className="state error" style={{ height: baseHeight }}>
            {bars.error}
          </div>
        ) : (
          <PriceChart
            candles={candles}
            interval={bars.data?.interval ?? interval}
            viewKey={`${symbol} ${interval} ${range}`}
            mode={mode}
            log={log}
            magnet={magnet}
            indicators={indicators}
            computeIndicator={computePanelIndicator}
            scripts={scripts}
            drawings={drawings}
            drawingLayer={drawingLayer}
            drawTool={comparing ? 'none' : tool}
            compare={series}
            mainLabel={symbol}
            levels={levels}
            height={baseHeight}
            onDraw={onDraw}
            onUpdate={onUpdate}
            onDelete={onDelete}
            onToolDone={() => setTool('none')}
          />
        )}
      </div>
      {!compact && (
        <div className="footer">
          Mausrad: zoomen · Ziehen: verschieben · Doppelklick: zurücksetzen · Zeichnung anklicken: auswählen, verschieben, Punkte ziehen, Entf löscht
          {comparing ? ' · Vergleich in Prozent ab dem ersten sichtbaren Kurs' : ''}
        </div>
      )}
      <IndicatorPicker open={pickerOpen} close={() => setPickerOpen(false)} list={indicators} setList={setIndicators} />
    </div>
  );
}
