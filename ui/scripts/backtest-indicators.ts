// The indicators drawn on the backtest page's price chart to show what the strategy reads: the
// catalogue's settings, not the user's parameters; a script strategy shows the script itself.
import { newIndicator } from '../charts/indicators/catalog';
import type { ComputeIndicator, IndicatorInstance } from '../charts/chart/types';
import { computeWithScripts } from './chart-indicators';
import type { StrategyKey } from './strategies';

export function illustrationIndicators(strategy: StrategyKey, scriptId: string | undefined): IndicatorInstance[] {
  switch (strategy) {
    case 'sma':
    case 'trend':
      return [
        { ...newIndicator('sma'), params: [50] },
        { ...newIndicator('sma'), params: [200] },
      ];
    case 'bb':
      return [{ ...newIndicator('bb'), params: [20, 2] }];
    case 'rsi':
      return [{ ...newIndicator('rsi'), params: [14] }];
    case 'script':
      return scriptId === undefined ? [] : [newIndicator('script', scriptId)];
    case 'hold':
      return [];
  }
}

/**
 * The chart already marks the filled trades; a script's own signal marks would sit one bar before
 * each of them, so they are left out here.
 */
export const computeBacktestIndicator: ComputeIndicator = (instance, candles, position, options) => {
  const out = computeWithScripts(instance, candles, position, options);
  return instance.type === 'script' ? { ...out, markers: [] } : out;
};
