// Renders one price chart case chosen by the address (?case=candle&dpr=…) for browser tests.
import '@fontsource-variable/inter';
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import type { Drawing } from '../../../core/types';
import type { Candle } from '../../market-types';
import type { DrawingLayer } from '../drawing-layer';
import { PriceChart, type PriceChartProps } from '../PriceChart';
import type { ChartMode, IndicatorInstance } from '../types';
import { drawingLayer } from '../../drawings/layer';
import { indicatorsFromCodes } from '../../indicators/catalog';
import { computeIndicator } from '../../indicators/compute';
import { randomWalk, testIndicators } from './fixtures';

const params = new URLSearchParams(location.search);
// One case, or several (comma-separated) stacked for picture tests.
const which = (params.get('case') ?? 'candle').split(',');

const inds = (...types: string[]): IndicatorInstance[] =>
  types.map((type, k) => ({ id: `i${k}`, type, params: type === 'sma' ? [20] : [] }));

const daily = randomWalk(160);

function segmentDistance(px: number, py: number, ax: number, ay: number, bx: number, by: number): number {
  const dx = bx - ax;
  const dy = by - ay;
  const len = dx * dx + dy * dy;
  const t = len === 0 ? 0 : Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len));
  return Math.hypot(px - (ax + t * dx), py - (ay + t * dy));
}

/** A trend-line-only drawing layer, enough to exercise the chart's drawing hooks. */
const trendLayer: DrawingLayer = {
  clicks: () => 2,
  hit(drawings, f, mx, my) {
    for (let k = drawings.length - 1; k >= 0; k--) {
      const [a, b] = drawings[k].points;
      if (a && b && segmentDistance(mx, my, f.x(a.t), f.y(a.p), f.x(b.t), f.y(b.p)) <= 6) return drawings[k];
    }
    return null;
  },
  handles: (d, f) => d.points.map((p) => ({ x: f.x(p.t), y: f.y(p.p) })),
  render(ctx, d, f, state) {
    const pts = d.points.map((p) => [f.x(p.t), f.y(p.p)] as const);
    ctx.strokeStyle = state.selected ? '#f2e6cc' : '#c9b48f';
    ctx.lineWidth = state.selected ? 1.6 : 1.2;
    ctx.setLineDash(state.preview ? [3, 3] : []);
    ctx.beginPath();
    pts.forEach(([x, y], k) => (k ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
    ctx.stroke();
    ctx.setLineDash([]);
    if (state.selected) {
      for (const [x, y] of pts) {
        ctx.fillStyle = f.bg;
        ctx.fillRect(x - 4, y - 4, 8, 8);
        ctx.strokeRect(x - 4, y - 4, 8, 8);
      }
    }
  },
};

const common: Partial<PriceChartProps> = {
  interval: '1d',
  height: 300,
  levels: [{ price: 110, label: 'Alarm 110' }],
  markers: [
    { t: daily[40].t, side: 'buy' },
    { t: daily[120].t, side: 'sell' },
  ],
};

function cases(): Record<string, PriceChartProps> {
  const std = { ...common, candles: daily, indicators: inds('vol', 'sma', 'osc'), computeIndicator: testIndicators };
  const modes: ChartMode[] = ['candle', 'hollow', 'bar', 'heikin', 'line', 'area'];
  const out: Record<string, PriceChartProps> = {};
  for (const mode of modes) out[mode] = { ...std, mode };
  out.log = { ...std, mode: 'candle', log: true, indicators: inds('vol', 'sma', 'fail'), candles: randomWalk(160, { seed: 7, price: 20 }) };
  out.compare = {
    ...std,
    mode: 'line',
    mainLabel: 'ABC',
    compare: [
      { symbol: 'XYZ', candles: randomWalk(150, { seed: 11, start: daily[10].t, price: 50 }), color: '#8fa3bf' },
      { symbol: 'QRS', label: 'Index', candles: randomWalk(160, { seed: 5, price: 1000 }).filter((_, i) => i % 7 !== 3), color: '#b294b8' },
    ],
  };
  out.intraday = {
    ...std,
    interval: '5m',
    mode: 'candle',
    candles: randomWalk(300, { seed: 3, start: Date.UTC(2025, 5, 2, 13, 0), step: 300_000 }),
    markers: [],
  };
  out.networth = {
    candles: Array.from({ length: 12 }, (_, i) => {
      const v = 80_000 + i * 1500 + (i % 3) * 900;
      return { t: Date.UTC(2025, i + 1, 0), o: v, h: v, l: v, c: v, v: 0 };
    }),
    indicators: [],
    interval: '1mo',
    mode: 'area',
    height: 240,
  };
  out.long = { ...std, candles: randomWalk(20_000, { seed: 9, start: Date.UTC(1950, 0, 2), drift: 0.001 }), levels: [], markers: [] };
  out.longline = { ...out.long, mode: 'area' };
  out.empty = { candles: [], indicators: [], height: 200 };
  out.drawing = { ...std, mode: 'candle', drawingLayer: trendLayer };
  // The real indicator engine: price overlays and bands in one picture, panes in another.
  const engine = { ...std, levels: [], markers: [], computeIndicator, height: 340 };
  out['ind-overlays'] = { ...engine, indicators: indicatorsFromCodes(['vol', 'bb', 'ichimoku', 'psar', 'supertrend', 'vwap']) };
  out['ind-trend'] = { ...engine, indicators: indicatorsFromCodes(['sma20', 'ema50', 'keltner', 'donchian', 'pivots']) };
  out['ind-panes'] = {
    ...engine,
    height: 200,
    indicators: indicatorsFromCodes(['rsi', 'macd', 'adx', 'stochrsi', 'cci', 'obv', 'cmf']),
  };
  out.tools = { ...std, indicators: [], levels: [], markers: [], drawingLayer, magnet: params.get('magnet') === '1' };
  // One picture per family of drawing tools, anchored to the fixture's candles.
  const pt = (i: number, p: number) => ({ t: daily[0].t + i * 86_400_000, p });
  const d = (id: string, kind: string, points: { t: number; p: number }[], text?: string): Drawing =>
    text === undefined ? { id, kind, points } : { id, kind, points, text };
  const family = (drawings: Drawing[]): PriceChartProps => ({ ...std, indicators: [], levels: [], markers: [], drawingLayer, drawings });
  const c = (i: number) => daily[i].c;
  const h = (i: number) => daily[i].h;
  const l = (i: number) => daily[i].l;
  out['draw-lines'] = family(
    [
      d('a', 'trend', [pt(10, l(10)), pt(40, h(40))]),
      d('b', 'ray', [pt(50, c(50)), pt(60, c(60))]),
      d('c', 'extended', [pt(70, l(70)), pt(80, h(80))]),
      d('e', 'hline', [pt(20, h(20))]),
      d('f', 'hray', [pt(90, l(90))]),
      d('g', 'vline', [pt(100, c(100))]),
      d('h', 'channel', [pt(105, l(105)), pt(130, l(130)), pt(115, h(115) + 2)]),
      d('i', 'pitchfork', [pt(130, c(130)), pt(140, h(140)), pt(150, l(150))]),
    ],
  );
  out['draw-fib'] = family([
    d('a', 'fib', [pt(20, l(20)), pt(60, h(60))]),
    d('b', 'fibext', [pt(80, l(80)), pt(100, h(100)), pt(110, l(110))]),
    d('c', 'fibtime', [pt(5, c(5)), pt(10, c(10))]),
  ]);
  out['draw-shapes'] = family(
    [d('a', 'rect', [pt(20, h(20) + 3), pt(50, l(50) - 3)]), d('b', 'ellipse', [pt(80, h(80) + 4), pt(120, l(120) - 4)])],
  );
  out['draw-measure'] = family([
    d('a', 'range', [pt(15, l(15)), pt(35, h(35))]),
    d('b', 'daterange', [pt(60, c(60)), pt(80, c(80))]),
    d('c', 'measure', [pt(100, h(100)), pt(130, l(130))]),
  ]);
  out['draw-positions'] = family([
    d('a', 'long', [pt(40, c(40)), pt(65, c(40) * 1.04), pt(65, c(40) * 0.97)]),
    d('b', 'short', [pt(100, c(100)), pt(125, c(100) * 0.97), pt(125, c(100) * 1.05)]),
    d('c', 'long', [pt(150, c(150)), pt(175, c(150) * 1.05), pt(175, c(150) * 0.96)]),
  ]);
  out['draw-notes'] = family([
    d('a', 'text', [pt(30, h(30) + 2)], 'Ausbruch?'),
    d('b', 'arrowup', [pt(60, l(60) - 0.5)]),
    d('c', 'arrowdown', [pt(90, h(90) + 0.5)]),
  ]);
  return out;
}

declare global {
  interface Window {
    chartTest: {
      append(): void;
      setKey(key: string): void;
      setTool(tool: string): void;
      events: string[];
      drawings(): readonly Drawing[];
      candle(t: number): Candle;
    };
  }
}

function Still({ name }: { name: string }) {
  return (
    <div data-case={name}>
      <PriceChart {...cases()[name]} />
    </div>
  );
}

function App() {
  const base = cases()[which[0]];
  const [candles, setCandles] = useState<readonly Candle[]>(base.candles);
  const [viewKey, setViewKey] = useState('A');
  const [tool, setTool] = useState('none');
  const [drawings, setDrawings] = useState<readonly Drawing[]>(base.drawings ?? []);
  const events: string[] = (window.chartTest?.events ?? []) as string[];
  window.chartTest = {
    append: () =>
      setCandles((cs) => {
        const last = cs[cs.length - 1];
        return [...cs, { t: last.t + 86_400_000, o: last.c, h: last.c * 1.01, l: last.c * 0.99, c: last.c * 1.005, v: 300_000 }];
      }),
    setKey: setViewKey,
    setTool,
    events,
    drawings: () => drawings,
    candle: (t) => candles.find((k) => k.t === t)!,
  };
  return (
    <PriceChart
      {...base}
      candles={candles}
      viewKey={viewKey}
      drawTool={tool}
      drawings={drawings}
      onDraw={(d) => {
        events.push(`draw ${d.kind} ${d.points.length}`);
        setDrawings((ds) => [...ds, d]);
      }}
      onUpdate={(d) => {
        events.push(`update ${d.id === drawings[0]?.id ? 'first' : d.id}`);
        setDrawings((ds) => ds.map((x) => (x.id === d.id ? d : x)));
      }}
      onDelete={(id) => {
        events.push('delete');
        setDrawings((ds) => ds.filter((x) => x.id !== id));
      }}
      onToolDone={() => {
        events.push('tool done');
        setTool('none');
      }}
    />
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>{which.length > 1 ? which.map((name) => <Still key={name} name={name} />) : <App />}</StrictMode>,
);
