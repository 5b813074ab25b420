// The common columns of the overview tables, from a loaded daily history.
import type { Candle } from '../charts/market-types';
import { annualisedVolatility, dailyReturns } from '../portfolio/volatility';
import { returnOverBars } from './market-format';

export interface HistoryFigures {
  readonly closes: readonly number[];
  readonly month?: number;
  readonly quarter?: number;
  readonly whole?: number;
  readonly volatility?: number;
}

/** One month (21 bars), three months (63), the whole history and its annualised volatility. */
export function historyFigures(candles: readonly Candle[] | undefined, periodsPerYear = 252): HistoryFigures {
  const list = candles ?? [];
  return {
    closes: list.map((c) => c.c).filter((c) => Number.isFinite(c)),
    month: returnOverBars(list, 21),
    quarter: returnOverBars(list, 63),
    whole: returnOverBars(list, list.length - 1),
    volatility: annualisedVolatility(dailyReturns(list), periodsPerYear),
  };
}

/** The figures of every symbol of a history map, computed once and looked up by symbol. */
export function figuresOf(
  histories: Readonly<Record<string, readonly Candle[]>> | null | undefined,
  periodsPerYear = 252,
): (symbol: string) => HistoryFigures {
  const cache = new Map<string, HistoryFigures>();
  return (symbol) => {
    let f = cache.get(symbol);
    if (!f) {
      f = historyFigures(histories?.[symbol], periodsPerYear);
      cache.set(symbol, f);
    }
    return f;
  };
}
