// "Weltwirtschaft": a rotating globe or a flat world map coloured by an indicator, the country
// panel with its series, and the highest and lowest countries.
import { useEffect, useMemo, useRef, useState, type PointerEvent } from 'react';
import { macroApi, type CountryRecord, type MacroIndicator, type WorldValue } from '../../charts/market-data';
import { remoteData } from '../../charts/remote-data';
import { Section, Tabs } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { MarketPage, useSignedIn } from '../overview-view';
import { MutedNote } from '../widgets';
import {
  colourScale,
  divergingIndicators,
  dragRotation,
  faceRotation,
  indicatorValueText,
  NO_VALUE_FILL,
  regionLabel,
  seriesPath,
  sortIndicators,
} from '../world-colours';

type Geo = typeof import('../world-geo');
type View = 'globe' | 'map';

export default function WorldPage() {
  const signedIn = useSignedIn();
  const [view, setView] = useState<View>('globe');
  const [indicator, setIndicator] = useState('inflation');
  const [selected, setSelected] = useState('CHE');
  const indicators = remoteData<readonly MacroIndicator[]>(signedIn ? 'macro-ind' : null, () => macroApi.indicators());
  const world = remoteData<readonly WorldValue[]>(signedIn ? `macro-world:${indicator}` : null, () => macroApi.world(indicator));
  const list = useMemo(() => sortIndicators(indicators.data ?? []), [indicators.data]);
  const def = list.find((i) => i.key === indicator);
  const unit = def?.unit ?? '%';
  const label = def?.label ?? indicator;
  const [geo, setGeo] = useState<{ mod: Geo; shapes: ReturnType<Geo['countryShapes']> } | null>(null);
  const [geoError, setGeoError] = useState<string | null>(null);
  const [focus, setFocus] = useState<{ at: readonly [number, number] } | null>(null);
  const stopRotation = useRef<() => void>(() => undefined);

  useEffect(() => {
    let live = true;
    import('../world-geo').then(
      (mod) => live && setGeo({ mod, shapes: mod.countryShapes() }),
      (e: unknown) => live && setGeoError(e instanceof Error ? e.message : String(e)),
    );
    return () => {
      live = false;
    };
  }, []);

  const nameOf = (iso3: string, fallback?: string) => geo?.mod.germanName(iso3) ?? fallback ?? iso3;
  const select = (iso3: string) => {
    setSelected(iso3);
    stopRotation.current();
    const shape = geo?.shapes.find((s) => s.iso3 === iso3);
    if (shape) setFocus({ at: faceRotation(shape.centroid) });
  };

  const values = world.data ?? [];
  const ranked = useMemo(
    () => values.filter((v) => typeof v.value === 'number' && Number.isFinite(v.value)).sort((a, b) => (b.value as number) - (a.value as number)),
    [values],
  );

  return (
    <MarketPage
      eyebrow="Research"
      title="Weltwirtschaft"
      actions={
        <Tabs
          value={view}
          onChange={setView}
          options={[
            { value: 'globe', label: 'Globus' },
            { value: 'map', label: 'Weltkarte' },
          ]}
        />
      }
    >
      <div className="mk-indicators">
        {list.map((i) => (
          <button key={i.key} type="button" className={`mk-chip${i.key === indicator ? ' active' : ''}`} onClick={() => setIndicator(i.key)}>
            {i.label.toUpperCase()}
          </button>
        ))}
      </div>
      <div className="mk-two-col">
        <div>
          {geoError ? (
            <p className="mk-error">{geoError}</p>
          ) : !geo ? (
            <MutedNote text="Lade Weltkarte …" />
          ) : (
            <WorldCanvas
              geo={geo.mod}
              shapes={geo.shapes}
              values={values}
              diverging={divergingIndicators.has(indicator)}
              unit={unit}
              view={view}
              selected={selected}
              focus={focus}
              onSelect={select}
              nameOf={nameOf}
              stopRef={stopRotation}
            />
          )}
          <Legend diverging={divergingIndicators.has(indicator)} />
          <MutedNote
            text={`${view === 'globe' ? 'Ziehen zum Drehen · Klick auf ein Land für Details · ' : 'Klick auf ein Land für Details · '}Quelle: Weltbank (CC BY 4.0), letzter verfügbarer Jahreswert`}
          />
        </div>
        <CountryPanel iso3={selected} indicators={list} chosen={indicator} onChoose={setIndicator} nameOf={nameOf} />
      </div>
      <div className="mk-grid two mk-section-gap">
        <RankList title={`Höchste Werte · ${label}`} rows={ranked.slice(0, 12)} loading={world.loading} unit={unit} nameOf={nameOf} onSelect={select} />
        <RankList title={`Tiefste Werte · ${label}`} rows={[...ranked].reverse().slice(0, 12)} loading={world.loading} unit={unit} nameOf={nameOf} onSelect={select} />
      </div>
      {world.error && <p className="mk-error">{world.error}</p>}
    </MarketPage>
  );
}

function Legend({ diverging }: { readonly diverging: boolean }) {
  return diverging ? (
    <div className="mk-legend">
      negativ
      <span className="bar" style={{ background: 'linear-gradient(90deg, rgb(171,119,108), rgb(52,42,42), rgb(52,49,45), rgb(175,157,126))' }} />
      positiv
    </div>
  ) : (
    <div className="mk-legend">
      tief
      <span className="bar" style={{ background: 'linear-gradient(90deg, rgb(52,49,45), rgb(201,180,143))' }} />
      hoch
    </div>
  );
}

function WorldCanvas({
  geo,
  shapes,
  values,
  diverging,
  unit,
  view,
  selected,
  focus,
  onSelect,
  nameOf,
  stopRef,
}: {
  readonly geo: Geo;
  readonly shapes: ReturnType<Geo['countryShapes']>;
  readonly values: readonly WorldValue[];
  readonly diverging: boolean;
  readonly unit: string;
  readonly view: View;
  readonly selected: string;
  readonly focus: { at: readonly [number, number] } | null;
  readonly onSelect: (iso3: string) => void;
  readonly nameOf: (iso3: string, fallback?: string) => string;
  readonly stopRef: { current: () => void };
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const rotation = useRef<[number, number]>([-8, -30]);
  const [autoRotate, setAutoRotate] = useState(true);
  const drag = useRef<{ x: number; y: number; start: [number, number] } | null>(null);
  const [tip, setTip] = useState<{ x: number; y: number; text: string } | null>(null);
  const globe = view === 'globe';
  const size = globe ? geo.GLOBE : geo.MAP;
  stopRef.current = () => setAutoRotate(false);

  // Colours are computed once per data set, not on every frame.
  const fill = useMemo(() => {
    const scale = colourScale(values.map((v) => v.value).filter((v): v is number => typeof v === 'number'), diverging);
    return new Map(values.map((v) => [v.iso3, scale(v.value)]));
  }, [values, diverging]);
  const byIso = useMemo(() => new Map(values.map((v) => [v.iso3, v])), [values]);
  const mapProjection = useMemo(() => geo.mapProjection(), [geo]);
  const projection = () => (globe ? geo.globeProjection(rotation.current) : mapProjection);

  const draw = () => {
    const ctx = canvas.current?.getContext('2d');
    if (!ctx) return;
    geo.drawWorld(ctx, projection(), { shapes, fill, noValueFill: NO_VALUE_FILL, selected, globe });
  };
  // Timers and pointer handlers draw through the latest closure; a tooltip change draws nothing.
  const drawRef = useRef(draw);
  drawRef.current = draw;

  useEffect(() => drawRef.current(), [fill, selected, globe, shapes, mapProjection]);

  useEffect(() => {
    if (focus) {
      rotation.current = [focus.at[0], focus.at[1]];
      drawRef.current();
    }
  }, [focus]);

  useEffect(() => {
    if (!globe || !autoRotate) return undefined;
    const timer = setInterval(() => {
      rotation.current = [rotation.current[0] + 0.6, rotation.current[1]];
      drawRef.current();
    }, 60);
    return () => clearInterval(timer);
  }, [globe, autoRotate]);

  const point = (e: PointerEvent<HTMLCanvasElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    return { x: ((e.clientX - r.left) * size.width) / r.width, y: ((e.clientY - r.top) * size.height) / r.height, px: e.clientX - r.left, py: e.clientY - r.top };
  };

  const onDown = (e: PointerEvent<HTMLCanvasElement>) => {
    if (!globe) return;
    setAutoRotate(false);
    drag.current = { x: e.clientX, y: e.clientY, start: rotation.current };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onMove = (e: PointerEvent<HTMLCanvasElement>) => {
    const d = drag.current;
    if (d) {
      // While dragging only the globe turns; the tooltip waits until the pointer rests.
      rotation.current = dragRotation(d.start, e.clientX - d.x, e.clientY - d.y);
      draw();
      if (tip) setTip(null);
      return;
    }
    const p = point(e);
    const shape = geo.countryAt(projection(), shapes, p.x, p.y);
    if (!shape) {
      setTip(null);
      return;
    }
    const v = byIso.get(shape.iso3);
    const text = `${nameOf(shape.iso3, v?.name)} · ${indicatorValueText(v?.value, unit)}${v && typeof v.value === 'number' ? ` (${v.year})` : ''}`;
    setTip({ x: p.px + 14, y: p.py + 10, text });
  };
  const onUp = (e: PointerEvent<HTMLCanvasElement>) => {
    const d = drag.current;
    drag.current = null;
    if (d && Math.abs(e.clientX - d.x) + Math.abs(e.clientY - d.y) > 3) return;
    const p = point(e);
    const shape = geo.countryAt(projection(), shapes, p.x, p.y);
    if (shape) onSelect(shape.iso3);
  };

  return (
    <div className="mk-world-canvas" data-testid="world-canvas">
      <canvas
        ref={canvas}
        width={size.width}
        height={size.height}
        onPointerDown={onDown}
        onPointerMove={onMove}
        onPointerUp={onUp}
        onPointerLeave={() => {
          setTip(null);
          drag.current = null;
        }}
      />
      {tip && (
        <div className="mk-tooltip" style={{ left: tip.x, top: tip.y }}>
          {tip.text}
        </div>
      )}
    </div>
  );
}

function CountryPanel({
  iso3,
  indicators,
  chosen,
  onChoose,
  nameOf,
}: {
  readonly iso3: string;
  readonly indicators: readonly MacroIndicator[];
  readonly chosen: string;
  readonly onChoose: (key: string) => void;
  readonly nameOf: (iso3: string, fallback?: string) => string;
}) {
  const signedIn = useSignedIn();
  const country = remoteData<CountryRecord>(signedIn ? `macro-country:${iso3}` : null, () => macroApi.country(iso3));
  const c = country.data;
  if (country.error) return <p className="mk-error">{country.error}</p>;
  if (!c) return <MutedNote text="Lade Länderdaten …" />;
  const latest = (key: string) => {
    const s = c.series?.[key] ?? [];
    for (let i = s.length - 1; i >= 0; i--) if (typeof s[i].value === 'number' && Number.isFinite(s[i].value)) return s[i];
    return undefined;
  };
  const def = indicators.find((i) => i.key === chosen);
  const series = (c.series?.[chosen] ?? []).filter((p) => typeof p.value === 'number' && Number.isFinite(p.value)).slice(-25);
  const path = seriesPath(series.map((p) => p.value as number));
  const last = series[series.length - 1];
  return (
    <div data-testid="country-panel">
      <div className="eyebrow gold">
        {[regionLabel(c.region), regionLabel(c.income)]
          .filter(Boolean)
          .map((label, i) => (
            <span key={label}>
              {i > 0 && ' · '}
              {label}
            </span>
          ))}
      </div>
      <h2>{nameOf(c.iso3, c.name)}</h2>
      <div className="mk-sub">{`Hauptstadt ${c.capital || '\u2013'}`}</div>
      <div className="mk-country-tiles">
        {indicators.map((i) => {
          const v = latest(i.key);
          return (
            <button key={i.key} type="button" className={`mk-country-tile${i.key === chosen ? ' active' : ''}`} onClick={() => onChoose(i.key)}>
              <div className="label">{i.label}</div>
              <div className="value">{indicatorValueText(v?.value, i.unit)}</div>
              <div className="year">{v?.year ?? ''}</div>
            </button>
          );
        })}
      </div>
      <Section title={`${def?.label ?? chosen} · 25 Jahre`}>
        {!path ? (
          <MutedNote text="Keine Zeitreihe" />
        ) : (
          <>
            <svg width={260} height={54} viewBox="0 0 260 54" aria-hidden="true">
              {path.zeroY !== null && <line x1={0} x2={260} y1={path.zeroY} y2={path.zeroY} stroke="#6f6d68" strokeDasharray="3 3" strokeWidth={0.8} />}
              <polyline points={path.points} fill="none" stroke="#c9b48f" strokeWidth={1.4} strokeLinejoin="round" />
            </svg>
            <div className="mk-line">
              <span className="mk-sub">{series[0].year}</span>
              <span>{indicatorValueText(last.value, def?.unit ?? '')}</span>
              <span className="mk-sub">{last.year}</span>
            </div>
          </>
        )}
      </Section>
    </div>
  );
}

function RankList({
  title,
  rows,
  loading,
  unit,
  nameOf,
  onSelect,
}: {
  readonly title: string;
  readonly rows: readonly WorldValue[];
  readonly loading: boolean;
  readonly unit: string;
  readonly nameOf: (iso3: string, fallback?: string) => string;
  readonly onSelect: (iso3: string) => void;
}) {
  return (
    <Section title={title}>
      {loading && rows.length === 0 ? (
        <MutedNote text="Lade …" />
      ) : (
        rows.map((r, i) => (
          <div key={r.iso3} className="mk-line" onClick={() => onSelect(r.iso3)}>
            <span>
              <span className="mk-sub">{i + 1}</span> <span className="mk-name">{nameOf(r.iso3, r.name)}</span>
            </span>
            <span className="right">{indicatorValueText(r.value, unit)}</span>
          </div>
        ))
      )}
    </Section>
  );
}
