// Times the price chart's painting in the browser: 100'000 daily candles with volume and five
// moving-average overlays; the first draw, then crosshair and pan frames at the initial view
// and fully zoomed out. Each frame is flushed to pixels before the clock stops.
import { paintPointer, paintScene, type Pointer } from '../../ui/charts/chart/draw';
import { frameLayout, prepareChart, type Frame } from '../../ui/charts/chart/model';
import { randomWalk } from '../../ui/charts/chart/test-page/fixtures';
import type { IndicatorOutput, Series } from '../../ui/charts/chart/types';
import { initialView, panView, viewSpan } from '../../ui/charts/chart/viewport';
import type { ChartView } from '../../ui/charts/chart/types';

const COUNT = 100_000;
const WIDTH = 1320;
const HEIGHT = 460;

function sma(c: readonly { c: number }[], n: number): Series {
  const out: (number | null)[] = new Array(c.length).fill(null);
  let sum = 0;
  for (let i = 0; i < c.length; i++) {
    sum += c[i].c;
    if (i >= n) sum -= c[i - n].c;
    if (i >= n - 1) out[i] = sum / n;
  }
  return out;
}

function stats(ms: number[]) {
  const s = ms.slice().sort((a, b) => a - b);
  // On a shared machine the fastest runs are the ones that had the processor to themselves.
  return { min: s[0], median: s[Math.floor(s.length / 2)], p95: s[Math.floor(s.length * 0.95)], max: s[s.length - 1] };
}

export async function run(dpr: number) {
  await document.fonts.ready;
  const candles = randomWalk(COUNT, { start: Date.UTC(1750, 0, 1), drift: 0.0005 });
  const colors = ['#e0cfae', '#8fa3bf', '#b294b8', '#7fb3b0', '#d6a77a'];
  const outputs: IndicatorOutput[] = [
    { label: 'Volumen', color: '#9db89f', overlays: [], bands: [], panes: [], markers: [], volume: true },
    ...[10, 20, 50, 100, 200].map((n, k) => ({
      label: `SMA ${n}`,
      color: colors[k],
      overlays: [{ s: sma(candles, n), color: colors[k] }],
      bands: [],
      panes: [],
      markers: [],
    })),
  ];
  const canvas = document.getElementById('chart') as HTMLCanvasElement;
  canvas.width = WIDTH * dpr;
  canvas.height = HEIGHT * dpr;
  canvas.style.width = `${WIDTH}px`;
  canvas.style.height = `${HEIGHT}px`;
  const ctx = canvas.getContext('2d')!;
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  // As in the component: the scene is kept in a second canvas, the pointer part painted over it.
  const scene = document.createElement('canvas');
  scene.width = canvas.width;
  scene.height = canvas.height;
  const sctx = scene.getContext('2d')!;
  sctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  const paintChart = (p: typeof prepared, f: Frame, o: { dpr: number; pointer: Pointer | null; levels: [] }, sceneToo = true) => {
    if (sceneToo) paintScene(sctx, p, f, o);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(scene, 0, 0);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    paintPointer(ctx, p, f, o);
  };
  // Reading one pixel makes the canvas carry out every pending drawing command.
  const flush = () => ctx.getImageData(0, 0, 1, 1);
  const size = { width: WIDTH, height: HEIGHT };

  let prepared = prepareChart({ candles, interval: '1d', mode: 'candle', outputs });
  let view: ChartView = initialView(COUNT);
  let frame: Frame = frameLayout(prepared, view, size);
  const firstDraw: number[] = [];
  for (let k = 0; k < 5; k++) {
    // Fresh series, so that nothing prepared for an earlier run is reused.
    const fresh = outputs.map((o) => ({ ...o, overlays: o.overlays.map((ov) => ({ ...ov, s: ov.s.slice() })) }));
    const t0 = performance.now();
    prepared = prepareChart({ candles, interval: '1d', mode: 'candle', outputs: fresh });
    view = initialView(COUNT);
    frame = frameLayout(prepared, view, size);
    paintChart(prepared, frame, { dpr, pointer: null, levels: [] });
    flush();
    firstDraw.push(performance.now() - t0);
  }

  const measure = (label: string, startView: ChartView) => {
    view = startView;
    frame = frameLayout(prepared, view, size);
    paintChart(prepared, frame, { dpr, pointer: null, levels: [] });
    flush();
    const cross: number[] = [];
    for (let k = 0; k < 120; k++) {
      const pointer: Pointer = { x: 100 + (k % 60) * 17, y: 80 + (k % 13) * 20 };
      const a = performance.now();
      // The view is unchanged: the frame's geometry is reused, as the component does.
      paintChart(prepared, frame, { dpr, pointer, levels: [] }, false);
      flush();
      cross.push(performance.now() - a);
    }
    const pan: number[] = [];
    const from = view;
    const bw = frame.bw;
    for (let k = 0; k < 120; k++) {
      const pointer: Pointer = { x: 600 - (k % 60) * 3, y: 200 };
      const a = performance.now();
      view = panView(from, ((k % 40) - 20) * 3, bw, COUNT);
      frame = frameLayout(prepared, view, size);
      paintChart(prepared, frame, { dpr, pointer, levels: [] });
      flush();
      pan.push(performance.now() - a);
    }
    return { label, span: viewSpan(startView), bw: frame.bw, crosshair: stats(cross), pan: stats(pan) };
  };

  const initial = measure('initial view (400 bars)', initialView(COUNT));
  const out = measure('fully zoomed out', { start: -0.15 * COUNT, end: 1.15 * COUNT });
  return { dpr, firstDraw, views: [initial, out] };
}

(window as unknown as { runBench: typeof run }).runBench = run;
