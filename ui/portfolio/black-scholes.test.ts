import { describe, expect, test } from 'vitest';
import { blackScholes, erfApprox, normalCdf, normalPdf } from './black-scholes';
import { annualisedVolatility, dailyReturns } from './volatility';
import { bar } from './test-fixtures';

// Reference normal distribution, independent of the rational approximation under test:
// composite Simpson integration of the density from 0 to x (error far below 1e-10 here).
function refCdf(x: number): number {
  const n = 4000;
  const h = x / n;
  const f = (u: number) => Math.exp((-u * u) / 2) / Math.sqrt(2 * Math.PI);
  let s = f(0) + f(x);
  for (let i = 1; i < n; i++) s += (i % 2 ? 4 : 2) * f(i * h);
  return 0.5 + (s * h) / 3;
}

function refCall(S: number, K: number, T: number, sigma: number, r: number) {
  const d1 = (Math.log(S / K) + (r + (sigma * sigma) / 2) * T) / (sigma * Math.sqrt(T));
  const d2 = d1 - sigma * Math.sqrt(T);
  return { call: S * refCdf(d1) - K * Math.exp(-r * T) * refCdf(d2), put: K * Math.exp(-r * T) * refCdf(-d2) - S * refCdf(-d1), delta: refCdf(d1) };
}

const NOW = Date.UTC(2026, 0, 1, 0, 0, 0);

describe('normal distribution', () => {
  test.each([-3, -1.5, -0.3, 0, 0.2, 1, 2.5, 4])('normalCdf(%d) is within the approximation error of the integral', (x) => {
    expect(Math.abs(normalCdf(x) - refCdf(x))).toBeLessThan(2e-7);
  });
  test('erf is odd and normalPdf peaks at 1/√(2π)', () => {
    expect(erfApprox(-0.7)).toBeCloseTo(-erfApprox(0.7), 15);
    expect(Math.abs(erfApprox(0))).toBeLessThan(2e-9);
    expect(normalPdf(0)).toBeCloseTo(0.3989422804, 10);
  });
});

describe('blackScholes', () => {
  test('S = K = 100, 30 days, σ 0.3, r 0.02 against the reference values', () => {
    const call = blackScholes('call', 100, 100, '2026-01-31', 0.3, 0.02, NOW);
    const put = blackScholes('put', 100, 100, '2026-01-31', 0.3, 0.02, NOW);
    const ref = refCall(100, 100, 30 / 365, 0.3, 0.02);
    expect(call.days).toBe(30);
    expect(call.price).toBeCloseTo(3.5101, 4);
    expect(put.price).toBeCloseTo(3.3458, 4);
    expect(call.delta).toBeCloseTo(0.5248, 4);
    // The approximation's CDF error (< 2e-7) scaled by spot and strike bounds the price error.
    expect(Math.abs(call.price - ref.call)).toBeLessThan(4e-5);
    expect(Math.abs(put.price - ref.put)).toBeLessThan(4e-5);
    expect(Math.abs(call.delta - ref.delta)).toBeLessThan(1e-6);
    expect(put.delta).toBeCloseTo(call.delta - 1, 12);
    expect(put.gamma).toBe(call.gamma);
    expect(put.vega).toBe(call.vega);
  });

  test.each([
    [120, 100, 90, 0.25, 0.03],
    [80, 100, 400, 0.5, 0.01],
    [100, 95, 7, 0.15, 0],
  ])('put–call parity and reference prices for S %d, K %d, %d days, σ %d, r %d', (S, K, days, sigma, r) => {
    const expiry = new Date(NOW + days * 86_400_000).toISOString().slice(0, 10);
    const call = blackScholes('call', S, K, expiry, sigma, r, NOW);
    const put = blackScholes('put', S, K, expiry, sigma, r, NOW);
    const T = days / 365;
    expect(call.price - put.price).toBeCloseTo(S - K * Math.exp(-r * T), 5);
    const ref = refCall(S, K, T, sigma, r);
    expect(Math.abs(call.price - ref.call)).toBeLessThan(5e-5);
    expect(Math.abs(put.price - ref.put)).toBeLessThan(5e-5);
  });

  test('greeks agree with finite differences of the price', () => {
    const at = (S: number, sigma = 0.3, now = NOW) => blackScholes('call', S, 100, '2026-03-01', sigma, 0.02, now).price;
    const g = blackScholes('call', 105, 100, '2026-03-01', 0.3, 0.02, NOW);
    const h = 0.01;
    expect(g.delta).toBeCloseTo((at(105 + h) - at(105 - h)) / (2 * h), 4);
    expect(g.gamma).toBeCloseTo((at(105 + h) - 2 * at(105) + at(105 - h)) / (h * h), 2);
    expect(g.vega).toBeCloseTo(at(105, 0.31) - at(105, 0.3), 3);
    expect(g.theta).toBeCloseTo(at(105, 0.3, NOW + 86_400_000) - at(105), 3);
  });

  test('time to expiry counts from 00:00 UTC of the expiry date, fractionally', () => {
    expect(blackScholes('call', 100, 100, '2026-01-02', 0.3, 0.02, NOW + 6 * 3_600_000).days).toBeCloseTo(0.75, 12);
    expect(blackScholes('call', 100, 100, '2026-01-02T12:00:00Z', 0.3, 0.02, NOW).days).toBeCloseTo(1.5, 12);
  });

  test.each([
    ['expiry today', '2026-01-01', 0.3, 'call', 110, 10, 1],
    ['expiry today, put in the money', '2026-01-01', 0.3, 'put', 90, 10, -1],
    ['past expiry, call out of the money', '2025-06-30', 0.3, 'call', 90, 0, 0],
    ['past expiry, put out of the money', '2025-06-30', 0.3, 'put', 110, 0, 0],
    ['σ 0, call in the money', '2026-06-30', 0, 'call', 120, 20, 1],
    ['σ 0, put at the money', '2026-06-30', 0, 'put', 100, 0, 0],
    ['expiry that cannot be read', 'bald', 0.3, 'call', 130, 30, 1],
  ] as const)('%s: intrinsic value, flat greeks', (_n, expiry, sigma, right, spot, price, delta) => {
    const v = blackScholes(right, spot, 100, expiry, sigma, 0.02, NOW);
    expect({ ...v, days: 0 }).toEqual({ price, delta, gamma: 0, theta: 0, vega: 0, intrinsic: price, days: 0 });
    if (sigma !== 0) expect(v.days).toBe(0);
  });
});

describe('volatility', () => {
  test('daily returns and sample volatility annualised over 252 days', () => {
    const candles = [bar('2024-01-01', 100), bar('2024-01-02', 110), bar('2024-01-03', 99), bar('2024-01-04', 99)];
    const r = dailyReturns(candles);
    expect(r[0]).toBeCloseTo(0.1, 12);
    expect(r[1]).toBeCloseTo(-0.1, 12);
    expect(r[2]).toBe(0);
    // mean 0, squares 0.01 + 0.01 + 0 over n − 1 = 2
    expect(annualisedVolatility(r)).toBeCloseTo(Math.sqrt(0.01 * 252), 10);
    expect(annualisedVolatility(r, 12)).toBeCloseTo(Math.sqrt(0.01 * 12), 10);
  });
  test('fewer than two returns give nothing', () => {
    expect(annualisedVolatility([])).toBeUndefined();
    expect(annualisedVolatility(dailyReturns([bar('2024-01-01', 1), bar('2024-01-02', 2)]))).toBeUndefined();
  });
});
