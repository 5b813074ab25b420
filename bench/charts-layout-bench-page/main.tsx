// The charts page's layout "4" in the browser: four price charts side by side, each with 100'000
// daily candles and three indicators (a moving average, Bollinger bands and an RSI pane). Times
// the first paint of all four, and single crosshair and pan frames of one chart: from the mouse
// event through the chart's animation-frame callback until the canvas has carried out its
// drawing. The real components draw; only the market data is generated.
import { createRoot } from 'react-dom/client';
import { PriceChart } from '../../ui/charts/chart/PriceChart';
import { randomWalk } from '../../ui/charts/chart/test-page/fixtures';
import type { IndicatorInstance } from '../../ui/charts/chart/types';
import { computeIndicator } from '../../ui/charts/indicators/compute';

const COUNT = 100_000;
const CHARTS = 4;
const series = Array.from({ length: CHARTS }, (_, k) => randomWalk(COUNT, { seed: 11 + k, start: Date.UTC(1750, 0, 1), drift: 0.0005 }));
const indicators: IndicatorInstance[] = [
  { id: 'a', type: 'sma', params: [50] },
  { id: 'b', type: 'bb', params: [20, 2] },
  { id: 'c', type: 'rsi', params: [14] },
];

// Every animation-frame callback is timed, so that a frame's cost is its own work and not the
// wait for the display's next refresh.
let lastCallback = 0;
const raf = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (cb) =>
  raf((t) => {
    const t0 = performance.now();
    cb(t);
    lastCallback += performance.now() - t0;
  });

const flush = () => {
  for (const c of document.querySelectorAll('canvas')) c.getContext('2d')?.getImageData(0, 0, 1, 1);
};
const nextFrame = () => new Promise<void>((resolve) => raf(() => setTimeout(resolve, 0)));

function App() {
  return (
    <div style={{ display: 'grid', gridTemplateColumns: 'repeat(2, minmax(0, 1fr))', gap: 14, width: 1320 }}>
      {series.map((candles, k) => (
        <PriceChart key={k} candles={candles} interval="1d" indicators={indicators} computeIndicator={computeIndicator} height={300} />
      ))}
    </div>
  );
}

async function firstPaint(): Promise<number> {
  const host = document.getElementById('root')!;
  host.innerHTML = '';
  const t0 = performance.now();
  const root = createRoot(host);
  root.render(<App />);
  // Until every chart has its canvas and the frames are painted.
  while (document.querySelectorAll('canvas').length < CHARTS) await new Promise((r) => setTimeout(r, 0));
  await nextFrame();
  flush();
  const ms = performance.now() - t0;
  root.unmount();
  return ms;
}

async function frames(kind: 'crosshair' | 'pan', count: number): Promise<number[]> {
  const host = document.getElementById('root')!;
  const root = createRoot(host);
  root.render(<App />);
  while (document.querySelectorAll('canvas').length < CHARTS) await new Promise((r) => setTimeout(r, 0));
  await nextFrame();
  const canvas = document.querySelectorAll('canvas')[0];
  const box = canvas.getBoundingClientRect();
  const y = box.top + 120;
  const out: number[] = [];
  if (kind === 'pan') canvas.dispatchEvent(new MouseEvent('mousedown', { clientX: box.left + 300, clientY: y, button: 0, bubbles: true }));
  for (let i = 0; i < count; i++) {
    const x = box.left + 100 + ((i * 7) % 400);
    lastCallback = 0;
    const t0 = performance.now();
    canvas.dispatchEvent(new MouseEvent('mousemove', { clientX: x, clientY: y, button: 0, buttons: kind === 'pan' ? 1 : 0, bubbles: true }));
    const handler = performance.now() - t0;
    await nextFrame();
    const f0 = performance.now();
    flush();
    out.push(handler + lastCallback + (performance.now() - f0));
  }
  if (kind === 'pan') window.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
  root.unmount();
  return out;
}

/** The indicator engine's share of a first paint: the three outputs of all four charts. */
function indicatorsOnly(): number {
  const t0 = performance.now();
  for (const candles of series) indicators.forEach((ind, k) => computeIndicator(ind, candles, k, { intraday: false, scripts: {} }));
  return performance.now() - t0;
}

(window as unknown as { layoutBench: unknown }).layoutBench = { firstPaint, frames, indicatorsOnly };
