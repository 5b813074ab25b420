// The watchlists panel: one list at a time with quotes, returns, sparklines and the list's news.
import { Plus } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { marketApi, type NewsItem } from '../charts/market-data';
import { historyFeed, quoteFeed, remoteData } from '../charts/remote-data';
import { Sparkline } from '../charts/sparkline';
import { formatPrice } from '../core/format';
import { suggestedMark } from '../charts/alerts/alerts';
import { openAlertEditor } from '../charts/alerts/editor-store';
import { Button, confirmAction, Section } from '../core/kit';
import { useAppStore } from '../core/store';
import { returnOverBars } from './market-format';
import { useSignedIn } from './overview-view';
import { MutedNote, NewsList, QuoteChange, SecuritySearch, SignedPercent } from './widgets';

export function WatchlistsPanel({ withNews = true }: { readonly withNews?: boolean }) {
  const lists = useAppStore((s) => s.watchlists);
  const addWatchlist = useAppStore((s) => s.addWatchlist);
  const renameWatchlist = useAppStore((s) => s.renameWatchlist);
  const deleteWatchlist = useAppStore((s) => s.deleteWatchlist);
  const toggleWatchSymbol = useAppStore((s) => s.toggleWatchSymbol);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const list = lists.find((l) => l.id === selectedId) ?? lists[0];

  if (!list) return <MutedNote text="Keine Watchlist vorhanden." />;

  const create = () => {
    const id = addWatchlist('Neue Liste');
    setSelectedId(id);
    setRenaming('Neue Liste');
  };
  const finishRename = (text: string) => {
    const name = text.trim();
    if (name !== '') renameWatchlist(list.id, name);
    setRenaming(null);
  };
  const remove = async () => {
    if (lists.length < 2) return;
    if (!(await confirmAction('Liste löschen?', `„${list.name}“ wird entfernt.`))) return;
    const next = lists.find((l) => l.id !== list.id);
    deleteWatchlist(list.id);
    setSelectedId(next?.id ?? null);
    setRenaming(null);
  };

  return (
    <div className="mk-watchlists">
      <div className="mk-tabs-row" role="tablist">
        {lists.map((l) => (
          <button
            key={l.id}
            type="button"
            role="tab"
            aria-selected={l.id === list.id}
            className={`mk-list-tab${l.id === list.id ? ' active' : ''}`}
            onClick={() => {
              setSelectedId(l.id);
              setRenaming(null);
            }}
          >
            {l.name}
            <span className="count">{l.symbols.length}</span>
          </button>
        ))}
        <Button variant="ghost" small onClick={create}>
          <Plus size={14} /> Liste
        </Button>
      </div>
      <div className="mk-tabs-row">
        {renaming !== null ? (
          <RenameField initial={renaming} onDone={finishRename} />
        ) : (
          <Button variant="ghost" small onClick={() => setRenaming(list.name)}>
            Umbenennen
          </Button>
        )}
        {lists.length > 1 && (
          <Button variant="ghost" small onClick={() => void remove()}>
            Löschen
          </Button>
        )}
      </div>
      <SecuritySearch
        key={list.id}
        placeholder={`Titel zu „${list.name}“ hinzufügen`}
        onPick={(r) => {
          if (!list.symbols.some((s) => s.toUpperCase() === r.symbol.toUpperCase())) toggleWatchSymbol(list.id, r.symbol);
        }}
      />
      <ListTable symbols={list.symbols} onRemove={(s) => toggleWatchSymbol(list.id, s)} />
      {withNews && list.symbols.length > 0 && <ListNews name={list.name} symbols={list.symbols} />}
    </div>
  );
}

function RenameField({ initial, onDone }: { readonly initial: string; readonly onDone: (text: string) => void }) {
  const [text, setText] = useState(initial);
  const ref = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  const finish = () => {
    if (done.current) return;
    done.current = true;
    onDone(text);
  };
  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        finish();
      }}
    >
      <input ref={ref} className="input" aria-label="Name der Liste" value={text} onChange={(e) => setText(e.target.value)} onBlur={finish} />
    </form>
  );
}

function ListTable({ symbols, onRemove }: { readonly symbols: readonly string[]; readonly onRemove: (symbol: string) => void }) {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const quotes = quoteFeed(symbols, 20_000, 'wl');
  const histories = historyFeed(symbols, '1y', 'wl');
  if (symbols.length === 0) return <MutedNote text="Diese Liste ist leer. Fügen Sie oben einen Titel hinzu." />;
  return (
    <>
      <table className="mk-table" data-testid="watchlist-table">
        <thead>
          <tr>
            {['TITEL', 'KURS', 'HEUTE', '1 WOCHE', '1 MONAT', '1 JAHR', '12 MONATE', ''].map((h, i) => (
              <th key={i} className={i === 0 ? undefined : 'num'}>
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {symbols.map((s) => {
            const candles = histories.data?.[s] ?? [];
            const q = quotes.get(s);
            return (
              <tr key={s} data-symbol={s}>
                <td onClick={() => openSecurity(s)} translate="no" className="mk-name">
                  {s}
                </td>
                <td className="num">{formatPrice(q?.price || undefined)}</td>
                <td className="num">
                  <QuoteChange quote={q} />
                </td>
                <td className="num">
                  <SignedPercent value={returnOverBars(candles, 5)} />
                </td>
                <td className="num">
                  <SignedPercent value={returnOverBars(candles, 21)} />
                </td>
                <td className="num">
                  <SignedPercent value={returnOverBars(candles, candles.length - 1)} />
                </td>
                <td className="num">
                  <Sparkline values={candles.map((c) => c.c)} />
                </td>
                <td className="num">
                  <span className="mk-row-actions">
                    <button
                      type="button"
                      className="mk-link"
                      onClick={() => openAlertEditor({ symbol: s, name: s, condition: 'above', ...(q?.price ? { value: suggestedMark(q.price) } : {}) })}
                    >
                      Alarm setzen
                    </button>
                    <button type="button" className="mk-link" onClick={() => onRemove(s)}>
                      Aus Liste entfernen
                    </button>
                  </span>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      {quotes.error && <p className="mk-error">{quotes.error}</p>}
    </>
  );
}

function ListNews({ name, symbols }: { readonly name: string; readonly symbols: readonly string[] }) {
  const signedIn = useSignedIn();
  const first = symbols.slice(0, 20);
  const news = remoteData<readonly NewsItem[]>(signedIn ? `wl-news:${first.join(',')}` : null, () => marketApi.news(first, 15), 300_000);
  return (
    <Section title={`News zu „${name}“`}>
      <NewsList items={news.data} loading={news.loading} />
    </Section>
  );
}
