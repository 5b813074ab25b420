// The indicators drawn on the backtest page's price chart to show what the strategy reads: the
// catalogue's settings, not the user's parameters; a script strategy shows the script itself.
import type { Candle } from '../charts/market-types';
import type { IndicatorInstance, IndicatorOptions, IndicatorOutput } from '../charts/chart/types';
import { scriptIndicatorOutput } from './script-indicator';
import type { StrategyKey } from './strategies';

const instanceColors = ['#e0cfae', '#8fa3bf', '#b294b8', '#7fb3b0', '#d6a77a', '#9db89f', '#d6d4cc'];

export function illustrationIndicators(strategy: StrategyKey, scriptId: string | undefined): IndicatorInstance[] {
  if (strategy === 'script' && scriptId !== undefined) return [{ id: 'bt-script', type: 'script', params: [], scriptId }];
  return [];
}

export function computeBacktestIndicator(
  instance: IndicatorInstance,
  candles: readonly Candle[],
  position: number,
  options: IndicatorOptions,
): IndicatorOutput {
  // The chart already marks the filled trades; the script's own signal marks would sit one bar
  // before each of them.
  return { ...scriptIndicatorOutput(instance.scriptId, candles, options.scripts, instanceColors[position % instanceColors.length]), markers: [] };
}
