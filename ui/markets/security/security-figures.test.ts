import { describe, expect, it } from 'vitest';
import type { PositionTx } from '../../core/types';
import { isCrypto, isShare, ownPosition, pageCurrency, proposedAlertValue, rangePosition, securityTabs } from './security-figures';

const tx = (type: 'buy' | 'sell', quantity: number, price: number, fee = 0): PositionTx => ({
  id: `${type}${quantity}${price}`,
  date: '2025-01-01',
  type,
  quantity,
  price,
  fee,
});

describe('ownPosition', () => {
  it('averages the buys and leaves the average alone on a sell', () => {
    const p = ownPosition({ txs: [tx('buy', 10, 100), tx('buy', 10, 120), tx('sell', 10, 150)] }, 130);
    expect(p).toEqual({ quantity: 10, average: 110, value: 1300, gain: 200 });
  });

  it('adds fees to the cost of the buys', () => {
    expect(ownPosition({ txs: [tx('buy', 4, 25, 10)] }, 20).average).toBe(27.5);
  });

  it.each([undefined, 0, Number.NaN])('has no value and no gain with price %s', (price) => {
    const p = ownPosition({ txs: [tx('buy', 1, 10)] }, price);
    expect(p.value).toBeUndefined();
    expect(p.gain).toBeUndefined();
  });

  it('averages 0 without buys', () => {
    expect(ownPosition({ txs: [tx('sell', 3, 10)] }, 10)).toEqual({ quantity: -3, average: 0, value: -30, gain: -30 });
  });
});

describe('proposedAlertValue', () => {
  it.each([
    [123.456, 129.6],
    [100, 105],
    [0.012345, 0.01296],
    [20000, 21000],
  ])('proposes for %s the value %s', (price, value) => {
    expect(proposedAlertValue(price)).toBe(value);
  });

  it.each([undefined, 0, -1, Number.NaN])('proposes nothing for %s', (price) => {
    expect(proposedAlertValue(price)).toBeUndefined();
  });
});

describe('rangePosition', () => {
  it.each([
    [150, 100, 200, 0.5],
    [105, 100, 100, 1], // zero span counts as 1, then clamped
    [90, 100, 200, 0],
    [250, 100, 200, 1],
  ])('price %s in %s … %s sits at %s', (price, low, high, pos) => {
    expect(rangePosition(price, low, high)).toBe(pos);
  });
});

describe('instrument kinds', () => {
  it('takes the first currency that is known', () => {
    expect(pageCurrency(undefined, '', 'USD', 'CHF')).toBe('USD');
    expect(pageCurrency(null, undefined)).toBe('');
  });

  it.each([
    ['Common Stock', true],
    ['STOCK', true],
    ['ETF', false],
    [undefined, false],
  ])('type %s is a share: %s', (type, share) => {
    expect(isShare(type)).toBe(share);
  });

  it('knows crypto by the .CC suffix in any case', () => {
    expect(isCrypto('btc-usd.cc')).toBe(true);
    expect(isCrypto('NESN.SW')).toBe(false);
  });
});

describe('securityTabs', () => {
  const keys = (opts: Parameters<typeof securityTabs>[0]) => securityTabs(opts).map((t) => t.key);

  it.each([
    [{ share: true, crypto: false, edition: 'business' as const }, ['overview', 'financials', 'valuation', 'estimates', 'dividends', 'owners', 'connections', 'filings', 'news', 'notes']],
    [{ share: false, crypto: false, edition: 'business' as const }, ['overview', 'news', 'notes']],
    [{ share: false, crypto: true, edition: 'business' as const }, ['overview', 'orderbook', 'news', 'notes']],
    [{ share: true, crypto: false, edition: 'privat' as const }, ['overview', 'news']],
  ])('%j shows %j', (opts, expected) => {
    expect(keys(opts)).toEqual(expected);
  });
});
