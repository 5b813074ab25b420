// "Watchlists": the lists the user follows, with quotes, returns, sparklines and news.
import { MarketPage } from '../overview-view';
import { WatchlistsPanel } from '../watchlists-panel';

export default function WatchlistsPage() {
  return (
    <MarketPage eyebrow="Märkte" title="Watchlists">
      <WatchlistsPanel />
    </MarketPage>
  );
}
