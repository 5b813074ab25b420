// The figures of the private start page's four cards.
import type { MonthText, PersistedDocument } from '../core/types';
import { monthStats } from '../household/month-stats';
import type { KnownRates, QuoteSource } from '../portfolio/fx';
import { isListedPosition } from '../portfolio/position-kinds';
import { netWorthSummary, type NetWorthSummary } from './net-worth';
import { pillar3aFigures, pillar3aPaid, type Pillar3aFigures } from './pension';

export interface PrivateHome {
  readonly rest: number;
  readonly allAccounts: number;
  readonly summary: NetWorthSummary;
  readonly listed: number;
  readonly pillar3a: Pillar3aFigures;
}

type Doc = Pick<PersistedDocument, 'accounts' | 'categories' | 'transactions' | 'positions' | 'assets' | 'pension' | 'taxYears' | 'settings'>;

export function privateHome(doc: Doc, month: MonthText, quotes?: QuoteSource, known?: KnownRates): PrivateHome {
  const summary = netWorthSummary(
    {
      accounts: doc.accounts,
      transactions: doc.transactions,
      positions: doc.positions,
      assets: doc.assets,
      currency: doc.settings.currency,
      edition: doc.settings.edition,
    },
    quotes,
    known,
  );
  let allAccounts = 0;
  for (const a of doc.accounts) if (!a.archived && a.type !== 'pension') allAccounts += summary.balances.get(a.id) ?? 0;
  const year = Number(month.slice(0, 4));
  return {
    rest: monthStats(doc, month).rest,
    allAccounts,
    summary,
    listed: doc.positions.filter(isListedPosition).length,
    pillar3a: pillar3aFigures(pillar3aPaid(doc, year), doc.pension),
  };
}
