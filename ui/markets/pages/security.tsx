// The security page: one instrument with its price, chart, own position, key figures, research
// and news, and the actions to record a trade, set an alert and keep it on a watchlist.
import { useState } from 'react';
import { ArrowLeft } from 'lucide-react';
import { marketApi, researchApi, type NewsItem, type Profile } from '../../charts/market-data';
import { quoteFeed, remoteData, useSignedIn } from '../../charts/remote-data';
import { formatDate, formatPrice } from '../../core/format';
import { Button, PageHeader, Select, Tabs } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { PositionTxForm } from '../../portfolio/dialogs/position-tx-form';
import { instrumentTypeLabel } from '../market-format';
import { OrderBook } from '../../charts/OrderBook';
import type { FundamentalsData } from '../research/research-types';
import { ResearchTab } from '../research/research-tabs';
import { OverviewTab } from '../security/overview-tab';
import { openAlertEditor } from '../../charts/alerts/editor-store';
import { SecurityNotesTab } from '../../collab/security-notes-tab';
import { isCrypto, isShare, pageCurrency, proposedAlertValue, securityTabs, type SecurityTab } from '../security/security-figures';
import { DemoDataBadge, MarketDataSignInPrompt, NewsList, QuoteChange } from '../widgets';
import '../security/security.css';

const QUOTE_REFRESH_MS = 15_000;
const NEWS_REFRESH_MS = 300_000;

export default function SecurityPage() {
  const symbol = useAppStore((s) => s.symbol);
  const signedIn = useSignedIn();
  if (!signedIn) {
    return (
      <div className="security-page">
        <PageHeader eyebrow="Titel" title={<span translate="no">{symbol}</span>} />
        <MarketDataSignInPrompt />
      </div>
    );
  }
  return <SignedInSecurity symbol={symbol} />;
}

function SignedInSecurity({ symbol }: { readonly symbol: string }) {
  const edition = useAppStore((s) => s.settings.edition);
  const positions = useAppStore((s) => s.positions);
  const watchlists = useAppStore((s) => s.watchlists);
  const go = useAppStore((s) => s.go);
  const toggleWatchSymbol = useAppStore((s) => s.toggleWatchSymbol);
  const [tab, setTab] = useState<SecurityTab>('overview');
  const [listId, setListId] = useState<string | undefined>(() => watchlists[0]?.id);
  const [trading, setTrading] = useState(false);

  const quotes = quoteFeed([symbol], QUOTE_REFRESH_MS, 'security-q');
  const profileState = remoteData<Profile>(`security-profile:${symbol}`, () => marketApi.profile(symbol));
  const fundamentalsState = remoteData<FundamentalsData>(`security-fund:${symbol}`, () => researchApi.fundamentals(symbol) as Promise<FundamentalsData>);
  const news = remoteData<readonly NewsItem[]>(tab === 'news' ? `security-news:${symbol}` : null, () => marketApi.news([symbol], 30), NEWS_REFRESH_MS);

  const quote = quotes.get(symbol);
  const price = quote && Number.isFinite(quote.price) && quote.price !== 0 ? quote.price : undefined;
  const profile = profileState.data ?? undefined;
  const fundamentals = fundamentalsState.data ?? undefined;
  const position = positions.find((p) => p.symbol === symbol);
  const currency = pageCurrency(profile?.currency, quote?.currency, position?.currency);
  const name = profile?.name || symbol;
  const share = isShare(profile?.type ?? fundamentals?.type);
  const tabs = securityTabs({ share, crypto: isCrypto(symbol), edition });
  // The chosen tab is kept when another instrument opens; one the instrument lacks shows the overview.
  const shown: SecurityTab = tabs.some((t) => t.key === tab) ? tab : 'overview';
  const list = watchlists.find((w) => w.id === listId) ?? watchlists[0];
  const listed = list?.symbols.some((s) => s.toUpperCase() === symbol.toUpperCase()) ?? false;

  const eyebrow = [symbol, profile?.exchange, instrumentTypeLabel(profile?.type)].filter((p) => p).join(' · ');
  return (
    <div className="security-page">
      <button type="button" className="back-link" onClick={() => go(edition === 'business' ? 'charts' : 'markets')}>
        <ArrowLeft size={14} /> Zurück
      </button>
      <PageHeader
        eyebrow={<span translate="no">{eyebrow}</span>}
        title={<span translate="no">{name}</span>}
        actions={
          <>
            <DemoDataBadge />
            {watchlists.length > 0 && (
              <Select aria-label="Watchlist" value={list?.id} onChange={(e) => setListId(e.target.value)}>
                {watchlists.map((w) => (
                  <option key={w.id} value={w.id}>
                    {w.name}
                  </option>
                ))}
              </Select>
            )}
            <Button onClick={() => list && toggleWatchSymbol(list.id, symbol)} disabled={!list}>
              {listed ? 'Aus Liste' : 'Zur Watchlist'}
            </Button>
            <Button onClick={() => openAlertEditor({ symbol, name, condition: 'above', value: proposedAlertValue(price) })}>Alarm</Button>
            <Button variant="primary" onClick={() => setTrading(true)}>
              Position erfassen
            </Button>
          </>
        }
      />
      <div className="security-price">
        <span className="price">{formatPrice(price)}</span>
        <span className="currency">{currency}</span>
        <QuoteChange quote={quote} />
        {quote && Number.isFinite(quote.time) && quote.time > 0 && (
          <span className="time">{formatDate(new Date(quote.time).toISOString(), 'd. MMM, HH:mm')}</span>
        )}
      </div>
      <Tabs<SecurityTab> value={shown} onChange={setTab} options={tabs.map((t) => ({ value: t.key, label: t.label }))} />
      <div className="security-tab">
        {shown === 'overview' && (
          <OverviewTab symbol={symbol} currency={currency} price={price} profile={profile} fundamentals={fundamentals} position={position} />
        )}
        {shown === 'orderbook' && <OrderBook symbol={symbol} />}
        {shown === 'news' && <NewsList items={news.data} loading={news.loading} />}
        {shown === 'notes' && <SecurityNotesTab symbol={symbol} />}
        {shown !== 'overview' && shown !== 'orderbook' && shown !== 'news' && shown !== 'notes' && (
          <ResearchTab tab={shown} symbol={symbol} currency={currency} price={price} profile={profile} fundamentals={fundamentals} position={position} />
        )}
      </div>
      <PositionTxForm
        open={trading}
        onClose={() => setTrading(false)}
        symbol={symbol}
        name={name}
        type={profile?.type ?? ''}
        currency={currency || 'USD'}
        price={price}
      />
    </div>
  );
}
