// Fixed data for the chart's browser tests and benchmarks: a seeded random walk, a moving
// average, an oscillator pane and a few markers, computed without the indicator engine.
import type { Candle } from '../../market-types';
import type { ComputeIndicator, IndicatorOutput, Series } from '../types';

export function randomWalk(
  count: number,
  options: { seed?: number; start?: number; step?: number; price?: number; drift?: number } = {},
): Candle[] {
  let seed = options.seed ?? 42;
  const rnd = () => {
    seed = (seed * 16807) % 2147483647;
    return seed / 2147483647;
  };
  const start = options.start ?? Date.UTC(2025, 0, 1);
  const step = options.step ?? 86_400_000;
  let price = options.price ?? 100;
  const out: Candle[] = [];
  for (let i = 0; i < count; i++) {
    const o = price;
    const c = Math.max(1, o * (1 + (rnd() - 0.5 + (options.drift ?? 0.02)) * 0.04));
    const h = Math.max(o, c) * (1 + rnd() * 0.015);
    const l = Math.min(o, c) * (1 - rnd() * 0.015);
    out.push({ t: start + i * step, o, h, l, c, v: Math.round(1e5 + rnd() * 9e5) });
    price = c;
  }
  return out;
}

function sma(candles: readonly Candle[], n: number): (number | null)[] {
  const out: (number | null)[] = new Array(candles.length).fill(null);
  let sum = 0;
  for (let i = 0; i < candles.length; i++) {
    sum += candles[i].c;
    if (i >= n) sum -= candles[i - n].c;
    if (i >= n - 1) out[i] = sum / n;
  }
  return out;
}

function oscillator(candles: readonly Candle[], n: number): (number | null)[] {
  const avg = sma(candles, n);
  return candles.map((k, i) => {
    const a = avg[i];
    return a == null ? null : 50 + ((k.c - a) / a) * 1000;
  });
}

const colors = ['#e0cfae', '#8fa3bf', '#b294b8', '#7fb3b0', '#d6a77a', '#9db89f', '#d6d4cc'];

/** Test indicators: "vol", "sma" (length), "osc" (a pane with levels and a histogram), "fail". */
export const testIndicators: ComputeIndicator = (ind, candles, position) => {
  const color = colors[position % colors.length];
  const base: IndicatorOutput = { label: ind.type, color, overlays: [], bands: [], panes: [], markers: [] };
  switch (ind.type) {
    case 'vol':
      return { ...base, label: 'Volumen', volume: true };
    case 'sma': {
      const n = ind.params[0] ?? 20;
      return { ...base, label: `SMA ${n}`, overlays: [{ s: sma(candles, n), color }] };
    }
    case 'osc': {
      const s = oscillator(candles, ind.params[0] ?? 14);
      const hist = s.map((v) => (v == null ? null : (v - 50) / 2));
      return {
        ...base,
        label: 'Oszillator',
        panes: [{ label: 'Oszillator 14', lines: [{ s, color: '#c9b48f' }], range: 'auto', levels: [30, 70], hist }],
        markers: [{ i: Math.floor(candles.length * 0.5), side: 'sell' }],
      };
    }
    case 'fail':
      throw new Error('Zu wenige Kerzen');
    default:
      return base;
  }
};
