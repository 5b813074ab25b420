import { describe, expect, it } from 'vitest';
import type { NewsItem } from '../charts/market-data';
import type { Position } from '../core/types';
import { filterNews, newsSymbols } from './news-rules';

const pos = (symbol: string, extra: Partial<Position> = {}): Position => ({ id: symbol, symbol, name: symbol, type: 'Common Stock', currency: 'CHF', txs: [], ...extra });
const item = (title: string, symbols: string[], summary?: string): NewsItem => ({ title, summary, date: '2026-12-14T08:00:00Z', source: 'S', symbols });

describe('news symbols and filters', () => {
  it.each([
    ['portfolio', ['NESN.SW']],
    ['watchlists', ['AAPL.US', 'NESN.SW']],
  ] as const)('%s', (source, want) => {
    const positions = [pos('NESN.SW'), pos('PE', { manualPrice: 1 }), pos('OPT', { option: { underlying: 'X', right: 'put', strike: 1, expiry: '2027-01-01', multiplier: 1 } })];
    expect(newsSymbols(source, positions, [{ id: 'a', name: 'A', symbols: ['AAPL.US', 'NESN.SW'] }, { id: 'b', name: 'B', symbols: ['aapl.us'] }])).toEqual(want);
  });

  it('asks about nothing on the portfolio source without positions, and at most 25 symbols', () => {
    expect(newsSymbols('portfolio', [], [])).toEqual([]);
    const many = Array.from({ length: 30 }, (_, i) => `S${i}.SW`);
    expect(newsSymbols('watchlists', [], [{ id: 'a', name: 'A', symbols: many }])).toHaveLength(25);
    expect(newsSymbols('market', [], [])).toContain('NESN.SW');
  });

  it.each([
    ['', null, ['a', 'b', 'c']],
    ['  NESTLÉ ', null, ['a']],
    ['dividend', null, ['b']], // found in the summary
    ['', 'nesn.sw', ['a', 'c']],
    ['zins', 'NESN.SW', ['c']],
  ])('text %j and chip %s', (text, chip, want) => {
    const items = [item('a Nestlé', ['NESN.SW']), item('b', ['AAPL.US'], 'Dividend raised'), item('c Zinsen', ['ROG.SW', 'NESN.SW'])];
    expect(filterNews(items, text, chip).map((i) => i.title.split(' ')[0])).toEqual(want);
  });
});
