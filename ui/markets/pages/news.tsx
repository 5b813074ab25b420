// "News": headlines for the positions, the watchlists or the market leaders, filtered by text and symbol.
import { useMemo, useState } from 'react';
import { marketApi, type NewsItem } from '../../charts/market-data';
import { remoteData } from '../../charts/remote-data';
import { Field, Tabs, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { filterNews, newsSymbols, type NewsSource } from '../news-rules';
import { MarketPage, useSignedIn } from '../overview-view';
import { NewsList } from '../widgets';

export default function NewsPage() {
  const signedIn = useSignedIn();
  const positions = useAppStore((s) => s.positions);
  const watchlists = useAppStore((s) => s.watchlists);
  const [source, setSource] = useState<NewsSource>('portfolio');
  const [text, setText] = useState('');
  const [chip, setChip] = useState<string | null>(null);
  const symbols = useMemo(() => newsSymbols(source, positions, watchlists), [source, positions, watchlists]);
  const news = remoteData<readonly NewsItem[]>(
    signedIn && symbols.length > 0 ? `news:${symbols.join(',')}` : null,
    () => marketApi.news(symbols, 60),
    180_000,
  );
  const items = symbols.length === 0 ? [] : filterNews(news.data ?? [], text, chip);
  return (
    <MarketPage eyebrow="Research" title="News">
      <div className="mk-form">
        <Tabs
          value={source}
          onChange={(s) => {
            setSource(s);
            setChip(null);
          }}
          options={[
            { value: 'portfolio', label: 'Portfolio' },
            { value: 'watchlists', label: 'Watchlists' },
            { value: 'market', label: 'Märkte' },
          ]}
        />
        <Field label="Suche">
          <TextInput placeholder="In Schlagzeilen suchen" value={text} onChange={(e) => setText(e.target.value)} />
        </Field>
      </div>
      <div className="mk-chips">
        <button type="button" className={`mk-chip${chip === null ? ' active' : ''}`} onClick={() => setChip(null)}>
          ALLE
        </button>
        {symbols.map((s) => (
          <button key={s} type="button" translate="no" className={`mk-chip${chip === s ? ' active' : ''}`} onClick={() => setChip(chip === s ? null : s)}>
            {s.split('.')[0]}
          </button>
        ))}
      </div>
      {news.error && symbols.length > 0 ? <p className="mk-error">{news.error}</p> : <NewsList items={items} loading={news.loading && symbols.length > 0} />}
    </MarketPage>
  );
}
