import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { marketApi, type SearchResult } from '../../charts/market-data';
import { instrumentTypeLabel } from '../market-format';
import { MetaLine } from './meta-line';
import './widgets.css';

export interface SecuritySearchProps {
  readonly onPick: (result: SearchResult) => void;
  readonly placeholder?: string;
  readonly autoFocus?: boolean;
  /** Ctrl+K / Cmd+K focuses the box while it is shown. */
  readonly hotkey?: boolean;
}

const DEBOUNCE_MS = 220;
const BLUR_DELAY_MS = 150;

/** The way to find any instrument: type, wait a moment, pick with the keys or the mouse. */
export function SecuritySearch({
  onPick,
  placeholder = 'Aktie, ETF, Krypto oder Währung suchen',
  autoFocus,
  hotkey,
}: SecuritySearchProps) {
  const [query, setQuery] = useState('');
  const [results, setResults] = useState<readonly SearchResult[]>([]);
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);
  // Every change of the query starts a new generation; answers of older generations are dropped,
  // so a slow answer to an earlier query never replaces the results of a later one.
  const generation = useRef(0);
  const blurTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    if (!hotkey) return undefined;
    const onKey = (e: globalThis.KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'k') {
        e.preventDefault();
        input.current?.focus();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [hotkey]);

  useEffect(() => {
    const mine = ++generation.current;
    const q = query.trim();
    if (q === '') {
      setResults([]);
      setError(null);
      return undefined;
    }
    const timer = setTimeout(() => {
      marketApi.search(q).then(
        (list) => {
          if (mine !== generation.current) return;
          setResults(Array.isArray(list) ? list : []);
          setActive(0);
          setError(null);
        },
        (e: unknown) => {
          if (mine !== generation.current) return;
          setError(e instanceof Error ? e.message : String(e));
        },
      );
    }, DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [query]);

  useEffect(
    () => () => {
      generation.current++;
      clearTimeout(blurTimer.current);
    },
    [],
  );

  const pick = (r: SearchResult) => {
    onPick(r);
    generation.current++;
    setQuery('');
    setResults([]);
    setError(null);
    setOpen(false);
    input.current?.blur();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      setActive((i) => Math.max(0, Math.min(i + 1, results.length - 1)));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      setActive((i) => Math.max(i - 1, 0));
    } else if (e.key === 'Enter') {
      const r = results[active];
      if (r) {
        e.preventDefault();
        pick(r);
      }
    } else if (e.key === 'Escape') {
      input.current?.blur();
    }
  };

  const showList = open && (results.length > 0 || error !== null);
  return (
    <div className="security-search">
      <input
        ref={input}
        className="input"
        type="text"
        value={query}
        placeholder={placeholder}
        autoFocus={autoFocus}
        spellCheck={false}
        autoComplete="off"
        role="combobox"
        aria-expanded={showList}
        aria-autocomplete="list"
        onChange={(e) => {
          setQuery(e.target.value);
          setOpen(true);
        }}
        onFocus={() => {
          clearTimeout(blurTimer.current);
          setOpen(true);
        }}
        onBlur={() => {
          blurTimer.current = setTimeout(() => setOpen(false), BLUR_DELAY_MS);
        }}
        onKeyDown={onKeyDown}
      />
      {hotkey && <span className="hotkey">CTRL K</span>}
      {showList && (
        <div className="dropdown" role="listbox">
          {error !== null && <div className="error">{error}</div>}
          {results.map((r, i) => (
            <div
              key={`${r.symbol}-${i}`}
              role="option"
              aria-selected={i === active}
              className={i === active ? 'row active' : 'row'}
              onMouseDown={(e) => e.preventDefault()}
              onMouseEnter={() => setActive(i)}
              onClick={() => pick(r)}
            >
              <span className="symbol" translate="no">
                {r.symbol}
              </span>
              <span className="name" translate="no">
                {r.name}
              </span>
              <span className="meta">
                <MetaLine parts={[{ text: instrumentTypeLabel(r.type) }, { text: r.exchange, code: true }, { text: r.currency, code: true }]} />
              </span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
