import { describe, expect, it } from 'vitest';
import { findIndicator, indicatorCatalog, indicatorGroups, indicatorsFromCodes, newIndicator, plainNumber } from './catalog';

describe('indicator catalogue', () => {
  it('lists the 27 types in order with their groups and panes', () => {
    expect(indicatorCatalog.map((t) => t.type).join(' ')).toBe(
      'sma ema wma vwap psar supertrend ichimoku pivots adx aroon rsi macd stoch stochrsi cci willr roc mom bb keltner donchian atr hv vol obv mfi cmf',
    );
    expect(indicatorCatalog.filter((t) => t.pane).map((t) => t.type)).toEqual(
      ['adx', 'aroon', 'rsi', 'macd', 'stoch', 'stochrsi', 'cci', 'willr', 'roc', 'mom', 'atr', 'hv', 'obv', 'mfi', 'cmf'],
    );
    expect(indicatorGroups.map((g) => [g.group, g.types.length])).toEqual([['Trend', 10], ['Momentum', 8], ['Volatilität', 5], ['Volumen', 4]]);
    expect(findIndicator('psar')?.params).toEqual([
      { label: 'Schritt', default: 0.02, step: 0.01 },
      { label: 'Maximum', default: 0.2, step: 0.05 },
    ]);
  });

  it('creates instances with the defaults and a base-36 identifier', () => {
    const a = newIndicator('sma');
    expect(a.params).toEqual([50]);
    expect(a.id).toMatch(/^[0-9a-z]{11}$/);
    expect(newIndicator('sma').id).not.toBe(a.id);
    expect(newIndicator('macd').params).toEqual([12, 26, 9]);
    expect(newIndicator('nope').params).toEqual([]);
    expect(newIndicator('script', 's1')).toMatchObject({ type: 'script', params: [], scriptId: 's1' });
  });

  it.each([
    [['vol', 'sma50'], [['vol', []], ['sma', [50]]]],
    [['sma200', 'ema9', 'rsi'], [['sma', [200]], ['ema', [9]], ['rsi', [14]]]],
    [['wma5', 'SMA50', 'bogus', 'sma', 'script'], [['sma', [50]]]],
  ] as const)('reads the codes %j', (codes, expected) => {
    expect(indicatorsFromCodes(codes).map((i) => [i.type, i.params])).toEqual(expected);
  });

  it('writes parameters as plain decimals', () => {
    expect([0.02, 50, 1e-7, 1e21, 2.5].map(plainNumber)).toEqual(['0.02', '50', '0.0000001', '1000000000000000000000', '2.5']);
  });
});
