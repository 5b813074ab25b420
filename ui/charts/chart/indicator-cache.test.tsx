// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { beforeAll, expect, it, vi } from 'vitest';
import { PriceChart } from './PriceChart';
import { randomWalk, testIndicators } from './test-page/fixtures';
import type { ComputeIndicator, IndicatorInstance } from './types';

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
