// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { beforeAll, expect, it, vi } from 'vitest';
import { computeIndicator } from '../indicators/compute';
import { newIndicator } from '../indicators/catalog';
import { PriceChart } from './PriceChart';
import { outputSeries } from './series-pool';
import { randomWalk, testIndicators } from './test-page/fixtures';
import type { ComputeIndicator, IndicatorInstance, IndicatorOutput } from './types';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeAll(() => {
  // The chart measures its box and paints on a canvas; neither matters for what is computed.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
  HTMLCanvasElement.prototype.getContext = (() => null) as unknown as HTMLCanvasElement['getContext'];
});

it('computes only the indicator that was added or changed', () => {
  const candles = randomWalk(50);
  const compute = vi.fn<ComputeIndicator>(testIndicators);
  const root = createRoot(document.createElement('div'));
  const show = (indicators: IndicatorInstance[], list = candles) =>
    act(() => root.render(<PriceChart candles={list} indicators={indicators} computeIndicator={compute} />));
  const sma = { id: 'a', type: 'sma', params: [10] };
  const osc = { id: 'b', type: 'osc', params: [14] };
  show([sma, osc]);
  expect(compute).toHaveBeenCalledTimes(2);
  show([sma, osc, { id: 'c', type: 'sma', params: [20] }]);
  expect(compute).toHaveBeenCalledTimes(3);
  expect(compute.mock.calls[2][0].id).toBe('c');
  show([sma, { ...osc, params: [7] }, { id: 'c', type: 'sma', params: [20] }]);
  expect(compute).toHaveBeenCalledTimes(4);
  expect(compute.mock.calls[3][0]).toMatchObject({ id: 'b', params: [7] });
  // New candles compute every indicator again.
  show([sma], candles.slice(1));
  expect(compute).toHaveBeenCalledTimes(5);
  act(() => root.unmount());
});

it('lends the memory of an output to later ones only once the chart no longer draws it', () => {
  const candles = randomWalk(400);
  const made: IndicatorOutput[] = [];
  const latest = new Map<string, IndicatorOutput>();
  const compute: ComputeIndicator = (...args) => {
    const output = computeIndicator(...args);
    made.push(output);
    latest.set(args[0].id, output);
    return output;
  };
  const memoryOf = (outputs: readonly IndicatorOutput[]) => outputs.flatMap(outputSeries).map((s) => (s as Float64Array).buffer);
  const root = createRoot(document.createElement('div'));
  const sma = newIndicator('sma');
  const smaValues = () => Array.from(latest.get(sma.id)!.overlays[0].s as Float64Array);
  let first: number[] = [];
  const show = (indicators: IndicatorInstance[]) => {
    act(() => root.render(<PriceChart candles={candles} indicators={indicators} computeIndicator={compute} />));
    // No two series on screen share memory, and the SMA, on screen throughout, keeps its values.
    const drawn = memoryOf(indicators.map((i) => latest.get(i.id)!));
    expect(new Set(drawn).size).toBe(drawn.length);
    if (first.length === 0) first = smaValues();
    expect(smaValues()).toEqual(first);
  };
  const bb = newIndicator('bb');
  const ichimoku = newIndicator('ichimoku');
  show([sma, bb]);
  const firstBands = made[1];
  show([sma, { ...bb, params: [30, 2] }]);
  show([sma, { ...bb, params: [30, 2] }, ichimoku]);
  // The first bands left the screen with the change to 30 bars; their memory went to the cloud after.
  expect(memoryOf([firstBands]).some((m) => memoryOf([latest.get(ichimoku.id)!]).includes(m))).toBe(true);
  act(() => root.unmount());
});
