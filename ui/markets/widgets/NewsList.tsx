import type { MouseEvent, ReactNode } from 'react';
import type { NewsItem } from '../../charts/market-data';
import { hostBridge } from '../../core/bridge';
import { formatDate } from '../../core/format';
import { safeLink } from '../market-format';
import { MutedNote } from './layout';
import './widgets.css';

const DATE_PATTERN = 'd. MMM, HH:mm';

function openOutside(e: MouseEvent<HTMLAnchorElement>, url: string) {
  // Links always leave through the host, which hands them to the system's browser.
  e.preventDefault();
  void hostBridge.openUrl(url);
}

/** Headlines, each a link (http and https only) that opens outside the application. */
export function NewsList({
  items,
  loading,
  compact,
}: {
  readonly items: readonly NewsItem[] | null | undefined;
  readonly loading?: boolean;
  readonly compact?: boolean;
}) {
  const list = items ?? [];
  if (list.length === 0) return <MutedNote text={loading ? 'Lade News …' : 'Keine aktuellen Meldungen.'} />;
  return (
    <div className="news-list">
      {list.map((item, i) => {
        const date = formatDate(item.date, DATE_PATTERN);
        const symbols = (item.symbols ?? []).slice(0, 3).join(', ');
        const sub = [compact ? date : '', item.source, symbols].filter((p) => p).join(' · ');
        const body: ReactNode = (
          <>
            {!compact && <span className="news-date">{date}</span>}
            <span>
              <div className="news-title" translate="no">
                {item.title}
              </div>
              <div className="news-sub" translate="no">
                {sub}
              </div>
            </span>
          </>
        );
        const link = safeLink(item.link);
        return link ? (
          <a
            key={i}
            className="news-row"
            href={link}
            target="_blank"
            rel="noopener noreferrer"
            referrerPolicy="no-referrer"
            onClick={(e) => openOutside(e, link)}
          >
            {body}
          </a>
        ) : (
          <div key={i} className="news-row">
            {body}
          </div>
        );
      })}
    </div>
  );
}
