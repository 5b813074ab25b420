import { describe, expect, it } from 'vitest';
import type { Settings } from '../core/types';
import { performance, readChartIndicators, readChartLayout, readChartPanes, withPane } from './chart-settings';

const settings = (extra: Partial<Settings>): Settings => ({ currency: 'CHF', userName: '', edition: 'business', ...extra });

describe('chart layout and panes', () => {
  it('reads a stored layout and falls back to one chart for anything else', () => {
    expect(readChartLayout(settings({ chartLayout: '4' }))).toMatchObject({ charts: 4, columns: 2, height: 300 });
    expect(readChartLayout(settings({ chartLayout: '2v' }))).toMatchObject({ charts: 2, columns: 1, height: 300 });
    expect(readChartLayout(settings({ chartLayout: 7 })).value).toBe('1');
  });

  it('fills four panes with the defaults, the first showing the current symbol', () => {
    expect(readChartPanes(settings({}), 'NESN.SW')).toEqual([
      { symbol: 'NESN.SW', interval: '1d', range: '1y' },
      { symbol: 'NVDA.US', interval: '1d', range: '1y' },
      { symbol: 'BTC-USD.CC', interval: '1d', range: '1y' },
      { symbol: 'XAUUSD.FOREX', interval: '1d', range: '1y' },
    ]);
  });

  it('keeps sound stored panes and repairs unsound fields one by one', () => {
    const panes = readChartPanes(
      settings({
        chartPanes: [
          { symbol: 'AAPL.US', interval: '5m', range: '5d' },
          { symbol: '', interval: 'weird', range: '3m' },
          'junk',
        ],
      }),
      'NESN.SW',
    );
    expect(panes[0]).toEqual({ symbol: 'AAPL.US', interval: '5m', range: '5d' });
    expect(panes[1]).toEqual({ symbol: 'NVDA.US', interval: '1d', range: '3m' });
    expect(panes[2].symbol).toBe('BTC-USD.CC');
    expect(panes).toHaveLength(4);
  });

  it('changes one pane and leaves the others as they were', () => {
    const panes = readChartPanes(settings({}), 'NESN.SW');
    const next = withPane(panes, 2, { interval: '1h' });
    expect(next[2]).toEqual({ symbol: 'BTC-USD.CC', interval: '1h', range: '1y' });
    expect(next[1]).toBe(panes[1]);
  });
});

describe('readChartIndicators', () => {
  const defaults = () => [{ id: 'd', type: 'vol', params: [] }];

  it('gives the default list while nothing is stored, and an empty stored list as it is', () => {
    expect(readChartIndicators(undefined, defaults)).toEqual(defaults());
    expect(readChartIndicators([], defaults)).toEqual([]);
  });

  it('drops stored entries that are not indicator instances', () => {
    const stored = [{ id: 'a', type: 'sma', params: [50] }, { id: 'b', type: 'rsi', params: ['x'] }, null, { id: 'c', type: 'script', params: [], scriptId: 's1' }];
    expect(readChartIndicators(stored, defaults).map((i) => i.id)).toEqual(['a', 'c']);
  });
});


describe('performance', () => {
  it.each([
    [[{ c: 100 }, { c: 110 }], 0.1],
    [[{ c: 100 }], undefined],
    [[{ c: 0 }, { c: 5 }], undefined],
  ])('of %j is %s', (candles, value) => {
    const p = performance(candles);
    if (value === undefined) expect(p).toBeUndefined();
    else expect(p).toBeCloseTo(value, 12);
  });
});
