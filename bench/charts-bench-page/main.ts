// Times the price chart's painting in the browser: 100'000 daily candles with volume and five
// moving-average overlays; the first draw, then crosshair and pan frames at the initial view
// and fully zoomed out. Each frame is flushed to pixels before the clock stops. The runner reads
// the main thread's processor time around each phase as well, since the wall clock on a busy
// machine also counts the time other programs had the processor.
import type { Pointer } from '../../ui/charts/chart/draw';
import { keptScene, paintFrame, type KeptScene } from '../../ui/charts/chart/frame-canvas';
import { frameLayout, prepareChart, type Frame, type Prepared } from '../../ui/charts/chart/model';
import { randomWalk } from '../../ui/charts/chart/test-page/fixtures';
import type { ChartView, IndicatorOutput, Series } from '../../ui/charts/chart/types';
import { initialView, panView } from '../../ui/charts/chart/viewport';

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
const views: Record<string, ChartView> = {
  initial: initialView(COUNT),
  out: { start: -0.15 * COUNT, end: 1.15 * COUNT },
};

let dpr = 1;
let ctx: CanvasRenderingContext2D;
let scene: KeptScene;
let prepared: Prepared;
const size = { width: WIDTH, height: HEIGHT };

function setup(ratio: number): void {
  dpr = ratio;
  const canvas = document.getElementById('chart') as HTMLCanvasElement;
  canvas.width = WIDTH * dpr;
  canvas.height = HEIGHT * dpr;
  canvas.style.width = `${WIDTH}px`;
  canvas.style.height = `${HEIGHT}px`;
  ctx = canvas.getContext('2d')!;
  // As in the component: the scene is kept for the frames that follow the mouse.
  scene = keptScene();
}

/** Paints as the component does; the scene is painted again when the data or the frame changed. */
function paint(f: Frame, pointer: Pointer | null): void {
  paintFrame(ctx, scene, [prepared, f], prepared, f, { dpr, pointer, levels: [] });
  // Reading one pixel makes the canvas carry out every pending drawing command.
  ctx.getImageData(0, 0, 1, 1);
}

const freshSets: IndicatorOutput[][] = [];

/** Copies of the outputs for later first draws, made outside any measured phase. */
function makeFresh(count: number): void {
  for (let k = 0; k < count; k++) {
    freshSets.push(outputs.map((o) => ({ ...o, overlays: o.overlays.map((ov) => ({ ...ov, s: ov.s.slice() })) })));
  }
}

/** Preparation and the first frame, from fresh series (nothing kept from an earlier run). */
function firstDraw(): number {
  const fresh = freshSets.pop() ?? outputs;
  const t0 = performance.now();
  prepared = prepareChart({ candles, interval: '1d', mode: 'candle', outputs: fresh });
  paint(frameLayout(prepared, views.initial, size), null);
  return performance.now() - t0;
}

/** Preparation alone (candles and overlays into number arrays), from fresh series. */
function prepareOnly(): number {
  const fresh = freshSets.pop() ?? outputs;
  const t0 = performance.now();
  prepared = prepareChart({ candles, interval: '1d', mode: 'candle', outputs: fresh });
  return performance.now() - t0;
}

/** The first frame of a prepared chart on a new canvas, as after a mount. */
function firstFrame(): number {
  setup(dpr);
  const t0 = performance.now();
  paint(frameLayout(prepared, views.initial, size), null);
  return performance.now() - t0;
}

/** Frames of crosshair movement over an unchanged view; wall time per frame. */
function crosshair(view: string, frames: number): number[] {
  const f = frameLayout(prepared, views[view], size);
  paint(f, null);
  const out: number[] = [];
  for (let k = 0; k < frames; k++) {
    const t0 = performance.now();
    paint(f, { x: 100 + (k % 60) * 17, y: 80 + (k % 13) * 20 });
    out.push(performance.now() - t0);
  }
  return out;
}

/** Frames of a pan back and forth from the view; wall time per frame. */
function pan(view: string, frames: number): number[] {
  const from = views[view];
  const bw = frameLayout(prepared, from, size).bw;
  paint(frameLayout(prepared, from, size), null);
  const out: number[] = [];
  for (let k = 0; k < frames; k++) {
    const t0 = performance.now();
    const v = panView(from, ((k % 40) - 20) * 3, bw, COUNT);
    paint(frameLayout(prepared, v, size), { x: 600 - (k % 60) * 3, y: 200 });
    out.push(performance.now() - t0);
  }
  return out;
}

Object.assign(window, { chartBench: { setup, makeFresh, firstDraw, prepareOnly, firstFrame, crosshair, pan } });
