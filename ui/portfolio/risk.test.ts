import { describe, expect, it } from 'vitest';
import type { Candle } from '../charts/market-types';
import type { Position } from '../core/types';
import { analyseRisk, corrLabel, shockScenarios, type RiskAnalysis } from './risk';
import { alignedReturns, correlation, covariance, historicalVarEs, maxDrawdown } from './risk-stats';
import type { PositionRow } from './valuation';

const DAY = 86_400_000;
const START = Date.UTC(2025, 0, 6); // a Monday

/** Candles on consecutive calendar days from START, one per close. */
const daily = (closes: readonly number[], first = START): Candle[] =>
  closes.map((c, i) => ({ t: first + i * DAY, o: c, h: c, l: c, c }));

/** A deterministic wobbly path of n closes. */
const path = (n: number, seed: number, scale = 1): number[] => {
  const out = [100];
  for (let i = 1; i < n; i++) out.push(out[i - 1] * (1 + scale * 0.01 * Math.sin(i * seed + seed)));
  return out;
};

const row = (symbol: string, value: number | undefined, over: Partial<PositionRow> = {}, type = 'Common Stock', currency = 'CHF'): PositionRow => ({
  position: { id: symbol, symbol, name: symbol, type, currency, txs: [] } satisfies Position,
  kind: 'listed',
  qty: 1,
  cost: 0,
  avg: 0,
  multiplier: 1,
  rate: 1,
  fxChange: 0,
  price: value,
  change: 0,
  value,
  invested: value,
  pl: 0,
  plPct: 0,
  dayChange: 0,
  fxEffect: 0,
  ...over,
});

const analysis = (outcome: ReturnType<typeof analyseRisk>): RiskAnalysis => {
  if (outcome.kind !== 'analysis') throw new Error('no analysis');
  return outcome.analysis;
};

describe('risk statistics', () => {
  it('takes the second smallest of exactly 20 returns as VaR and the smallest alone as ES', () => {
    const returns = [0.01, -0.05, ...Array<number>(16).fill(0.01), -0.04, 0.02];
    expect(historicalVarEs(returns)).toEqual({ var: 0.04, es: 0.05 });
    expect(historicalVarEs(returns.slice(1))).toBeNull();
  });

  it.each([
    [[1, 1.2, 0.9, 1.3], 0.9 / 1.2 - 1],
    [[1, 2, 3], 0],
    [[], 0],
  ])('max drawdown of %j is %d', (values, dd) => {
    expect(maxDrawdown(values)).toBeCloseTo(dd, 12);
  });

  it('aligns lists of different lengths at their ends and gives 0 for a flat list', () => {
    expect(covariance([9, 9, 1, 2, 3], [1, 2, 3])).toBeCloseTo(1, 12);
    expect(correlation([1, 2, 3], [3, 2, 1])).toBeCloseTo(-1, 12);
    expect(correlation([1, 1, 1], [1, 2, 3])).toBe(0);
  });

  it('pairs a Swiss share and a coin only on days both traded', () => {
    // The share trades Monday to Friday, the coin every day; its weekend move lands in Monday's return.
    const share = daily([100, 101, 102, 103, 104, 105, 106, 107]).filter((c) => {
      const wd = new Date(c.t).getUTCDay();
      return wd !== 0 && wd !== 6;
    });
    const coin = daily([10, 10, 10, 10, 10, 11, 12, 13]);
    const { days, returns } = alignedReturns([share, coin]);
    expect(days.map((d) => new Date(d * DAY).getUTCDay())).toEqual([2, 3, 4, 5, 1]);
    expect(returns[1][4]).toBeCloseTo(13 / 10 - 1, 12);
    expect(returns[0][4]).toBeCloseTo(107 / 104 - 1, 12);
  });
});

describe('portfolio risk analysis', () => {
  it('needs 30 common returns', () => {
    expect(analyseRisk([row('A.SW', 1000)], { 'A.SW': daily(path(31, 1)) }, undefined).kind).toBe('analysis');
    expect(analyseRisk([row('A.SW', 1000)], { 'A.SW': daily(path(30, 1)) }, undefined).kind).toBe('none');
  });

  it('uses the last 119 returns of both when one history is nested in the other', () => {
    const long = daily(path(250, 1));
    const short = long.slice(130).map((c) => ({ ...c, c: c.c * 2 }));
    expect(analysis(analyseRisk([row('A.SW', 1000), row('B.SW', 500)], { 'A.SW': long, 'B.SW': short }, undefined)).returns).toBe(119);
  });

  it('gives one position the whole risk, and beta 2 against a benchmark it moves twice as much as', () => {
    const bench = path(120, 0.7);
    const doubled = [100];
    for (let i = 1; i < bench.length; i++) doubled.push(doubled[i - 1] * (1 + 2 * (bench[i] / bench[i - 1] - 1)));
    const a = analysis(analyseRisk([row('A.SW', 5000)], { 'A.SW': daily(doubled) }, daily(bench)));
    expect(a.beta).toBeCloseTo(2, 10);
    expect(a.effN).toBeCloseTo(1, 12);
    expect(a.maxW).toBe(1);
    expect(a.contrib[0].share).toBeCloseTo(1, 12);
  });

  it('gives no beta when the benchmark misses days of the book', () => {
    const a = analysis(analyseRisk([row('A.SW', 5000)], { 'A.SW': daily(path(120, 1)) }, daily(path(60, 0.7), START + 60 * DAY)));
    expect(a.beta).toBeNull();
  });

  it('splits the risk into shares that add up to one and states VaR in money', () => {
    const rows = [row('A.SW', 6000), row('B.US', 3000, {}, 'ETF', 'USD'), row('C.SW', 1000)];
    const h = { 'A.SW': daily(path(200, 1)), 'B.US': daily(path(200, 2, 2)), 'C.SW': daily(path(200, 3)) };
    const a = analysis(analyseRisk(rows, h, undefined));
    expect(a.contrib.reduce((s, c) => s + c.share, 0)).toBeCloseTo(1, 12);
    expect(a.effN).toBeCloseTo(1 / (0.36 + 0.09 + 0.01), 12);
    expect(a.var).toBeGreaterThan(0);
    expect(a.es!).toBeGreaterThanOrEqual(a.var!);
    expect(a.labels).toEqual(['A', 'B', 'C']);
    expect(a.corr[1][1]).toBeCloseTo(1, 12);
  });

  it('leaves a position without a quote out and names it, never valuing it at 0', () => {
    const rows = [row('A.SW', 1000), row('X.SW', undefined)];
    const a = analysis(analyseRisk(rows, { 'A.SW': daily(path(60, 1)), 'X.SW': daily(path(60, 2)) }, undefined));
    expect(a.unvalued.map((r) => r.position.symbol)).toEqual(['X.SW']);
    expect(a.contrib.map((c) => c.row.position.symbol)).toEqual(['A.SW']);
  });

  it('shows no weights or percentages when shorts bring the total near zero', () => {
    const rows = [row('A.SW', 1000), row('B.SW', -990)];
    const a = analysis(analyseRisk(rows, { 'A.SW': daily(path(60, 1)), 'B.SW': daily(path(60, 2)) }, undefined));
    expect(a.unstableTotal).toBe(true);
    expect([a.vol, a.effN, a.maxW, a.sharpe, a.dd]).toEqual([null, null, null, null, null]);
    expect(a.var).toBeGreaterThan(0);
  });

  it('labels correlations by the symbol before its exchange and pair', () => {
    expect(corrLabel('BTC-USD.CC')).toBe('BTC');
    expect(corrLabel('NESN.SW')).toBe('NESN');
  });
});

describe('shock scenarios', () => {
  const effects = (rows: PositionRow[], currency = 'CHF', underlying = 100) =>
    Object.fromEntries(shockScenarios(rows, currency, () => underlying).map((s) => [s.label, s.effect]));

  it('shocks stocks, funds in any language, currencies, coins and private markets', () => {
    const rows = [
      row('NESN.SW', 1000),
      row('VT.US', 2000, {}, 'ETF', 'USD'),
      row('IMMO', 500, { kind: 'manual' }, 'Immobilienfonds'),
      row('HF', 400, { kind: 'manual' }, 'Hedgefonds', 'EUR'),
      row('PE', 300, { kind: 'manual' }, 'Private Equity'),
      row('BTC-USD.CC', 800, {}, 'Crypto', 'USD'),
    ];
    const e = effects(rows);
    expect(e['Aktien −20 %']).toBeCloseTo(-0.2 * (1000 + 2000 + 500 + 400), 9);
    expect(e['USD −10 % zum {0}']).toBeCloseTo(-0.1 * 2800, 9);
    expect(e['EUR −10 % zum {0}']).toBeCloseTo(-40, 9);
    expect(e['Krypto −50 %']).toBeCloseTo(-400, 9);
    expect(e['Privatmarkt −15 %']).toBeCloseTo(-0.15 * 1200, 9);
    expect(effects(rows, 'USD')['USD −10 % zum {0}']).toBe(0);
  });

  it('moves an option through its delta on the underlying', () => {
    // 2 contracts of 100 on an underlying at 100, delta 0.5, model price 4: value 800.
    const option = row('NESN C', 800, {
      kind: 'option',
      qty: 2,
      multiplier: 100,
      price: 4,
      opt: { price: 4, delta: 0.5, gamma: 0, theta: 0, vega: 0 } as PositionRow['opt'],
    });
    expect(effects([option])['Aktien −20 %']).toBeCloseTo(0.5 * 2 * 100 * 1 * -0.2 * 100, 9);
  });
});
