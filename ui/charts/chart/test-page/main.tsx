// Renders one price chart case chosen by the address (?case=candle&dpr=…) for browser tests.
import '@fontsource-variable/inter';
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import type { Drawing } from '../../../core/types';
import type { Candle } from '../../market-types';
import type { DrawingLayer } from '../drawing-layer';
import { PriceChart, type PriceChartProps } from '../PriceChart';
import type { ChartMode, IndicatorInstance } from '../types';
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
  const [drawings, setDrawings] = useState<readonly Drawing[]>([]);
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
