// Minimal stand-in for the security search until the market widgets land: a typed symbol,
// confirmed with Enter, is picked as it stands.
import { useState } from 'react';

export interface SecuritySearchResult {
  readonly symbol: string;
  readonly name: string;
  readonly type: string;
  readonly exchange: string;
  readonly currency: string;
}

export function SecuritySearch({
  onPick,
  placeholder = 'Aktie, ETF, Krypto oder Währung suchen',
  autoFocus,
}: {
  onPick: (result: SecuritySearchResult) => void;
  placeholder?: string;
  autoFocus?: boolean;
  hotkey?: boolean;
}) {
  const [query, setQuery] = useState('');
  return (
    <input
      className="input"
      value={query}
      placeholder={placeholder}
      autoFocus={autoFocus}
      onChange={(e) => setQuery(e.target.value)}
      onKeyDown={(e) => {
        const symbol = query.trim().toUpperCase();
        if (e.key === 'Enter' && symbol) {
          onPick({ symbol, name: symbol, type: '', exchange: '', currency: '' });
          setQuery('');
        }
      }}
    />
  );
}
