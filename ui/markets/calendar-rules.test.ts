import { describe, expect, it } from 'vitest';
import type { Position, Watchlist } from '../core/types';
import { byDay, dividendEstimates, dividendTitles, expectedByCurrency, weekStart } from './calendar-rules';

const position = (symbol: string, currency: string, qty: number, extra: Partial<Position> = {}): Position => ({
  id: symbol, symbol, name: symbol, type: 'Common Stock', currency,
  txs: [{ id: 't', date: '2026-01-05', type: 'buy', quantity: qty, price: 10, fee: 0 }],
  ...extra,
});
const list = (symbols: string[]): Watchlist => ({ id: symbols.join(), name: 'L', symbols });

describe('calendar window', () => {
  it.each([
    ['2026-12-14', '2026-12-14'], // Monday
    ['2026-12-17', '2026-12-14'],
    ['2026-12-20', '2026-12-14'], // Sunday: six days back
    ['2027-01-01', '2026-12-28'],
  ])('%s starts on %s', (day, want) => {
    expect(weekStart(day)).toBe(want);
  });

  it('groups events by day, days ascending', () => {
    const groups = byDay([{ date: '2026-12-16T08:00' }, { date: '2026-12-15' }, { date: '2026-12-16' }]);
    expect(groups.map(([d, es]) => [d, es.length])).toEqual([['2026-12-15', 1], ['2026-12-16', 2]]);
  });
});

describe('dividend estimates', () => {
  it('lists listed titles once, without crypto, FX, indices, commodities, options or manual prices', () => {
    const titles = dividendTitles(
      [position('NESN.SW', 'CHF', 1), position('OPT', 'CHF', 1, { option: { underlying: 'X', right: 'call', strike: 1, expiry: '2027-01-01', multiplier: 100 } }), position('PE', 'CHF', 1, { manualPrice: 5 })],
      [list(['nesn.sw', 'AAPL.US', 'BTC-USD.CC', 'EURCHF.forex', 'SSMI.INDX', 'GC.COMM']), list(['AAPL.US'])],
    );
    expect(titles).toEqual(['NESN.SW', 'AAPL.US']);
  });

  it('guesses the next date from the rhythm and sums expected dividends per currency', () => {
    const est = dividendEstimates(
      {
        'NESN.SW': [{ date: '2026-05-28', amount: 3 }], // 200 days before today, once a year
        'AAPL.US': [
          { date: '2026-02-14', amount: 0.25 },
          { date: '2026-05-14', amount: 0.25 },
          { date: '2026-08-14', amount: 0.26 },
          { date: '2026-11-14', amount: 0.26 },
        ],
        'SAP.XETRA': [{ date: '2026-05-20', amount: 2.2 }],
        'NONE.SW': [],
      },
      [position('NESN.SW', 'CHF', 100), position('AAPL.US', 'USD', 10)],
      '2026-12-14',
    );
    expect(est.map((e) => [e.symbol, e.nextDate])).toEqual([
      ['AAPL.US', '2027-02-13'],
      ['SAP.XETRA', '2027-05-20'],
      ['NESN.SW', '2027-05-28'],
    ]);
    expect(est[0]).toMatchObject({ amount: 0.26, holding: 10, currency: 'USD' });
    expect(est[0].perYear).toBeCloseTo(1.02);
    expect(est[1]).toMatchObject({ holding: 0, currency: '' });
    expect(expectedByCurrency(est)).toEqual([
      ['CHF', 300],
      ['USD', expect.closeTo(10.2, 6)],
    ]);
  });
});
