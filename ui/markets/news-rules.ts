// Which symbols the news page asks about and how its filters narrow the headlines.
import type { NewsItem } from '../charts/market-data';
import type { Position, Watchlist } from '../core/types';
import { isListedPosition } from '../portfolio/position-kinds';
import { marketLeaders } from './instruments';

export type NewsSource = 'portfolio' | 'watchlists' | 'market';

export function newsSymbols(source: NewsSource, positions: readonly Position[], watchlists: readonly Watchlist[]): string[] {
  const list =
    source === 'portfolio'
      ? positions.filter(isListedPosition).map((p) => p.symbol)
      : source === 'watchlists'
        ? watchlists.flatMap((w) => w.symbols)
        : marketLeaders;
  const seen = new Set<string>();
  const out: string[] = [];
  for (const s of list) {
    const key = s.toUpperCase();
    if (!s || seen.has(key)) continue;
    seen.add(key);
    out.push(s);
  }
  return out.slice(0, 25);
}

/** Items whose title and summary contain the text, and that name the chosen symbol. */
export function filterNews(items: readonly NewsItem[], text: string, symbol: string | null): NewsItem[] {
  const needle = text.trim().toLowerCase();
  const sym = symbol?.toUpperCase() ?? null;
  return items.filter(
    (i) =>
      (needle === '' || `${i.title} ${i.summary ?? ''}`.toLowerCase().includes(needle)) &&
      (sym === null || (i.symbols ?? []).some((s) => s.toUpperCase() === sym)),
  );
}
