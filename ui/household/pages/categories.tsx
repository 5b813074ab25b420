// The categories of expenses and incomes, with how often each is used.
import { plural } from '../../core/plural';
import { useMemo } from 'react';
import { Plus } from 'lucide-react';
import { PageHeader } from '../../core/kit';
import { useEditor } from '../../core/shell/editor-store';
import { useAppStore } from '../../core/store';
import type { Transaction } from '../../core/types';
import { HouseholdIcon } from '../views/icons';
import '../views/household.css';

function usage(transactions: readonly Transaction[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const t of transactions) if (t.categoryId) counts.set(t.categoryId, (counts.get(t.categoryId) ?? 0) + 1);
  return counts;
}

export default function CategoriesPage() {
  const categories = useAppStore((s) => s.categories);
  const transactions = useAppStore((s) => s.transactions);
  const counts = useMemo(() => usage(transactions), [transactions]);
  const columns = [
    { kind: 'expense', title: 'Ausgaben' },
    { kind: 'income', title: 'Einnahmen' },
  ] as const;
  return (
    <div className="hh-page hh-categories">
      <PageHeader eyebrow="So wird Ihr Geldfluss gruppiert" title="Kategorien" />
      <div className="hh-two-columns">
        {columns.map((col) => (
          <section key={col.kind} className="section" data-kind={col.kind}>
            <div className="section-head">
              <div className="eyebrow">{col.title}</div>
              <button type="button" className="link-button hh-new-link" onClick={() => useEditor.getState().edit('category', { kind: col.kind })}>
                <Plus size={12} /> Neu
              </button>
            </div>
            <div className="hh-list">
              {categories
                .filter((c) => c.kind === col.kind)
                .map((c) => {
                  const n = counts.get(c.id) ?? 0;
                  return (
                    <button key={c.id} type="button" className="hh-list-row" onClick={() => useEditor.getState().edit('category', c)}>
                      <HouseholdIcon name={c.icon} />
                      <span className="hh-tx-main">
                        <span className="hh-tx-title" translate="no">
                          {c.name}
                        </span>
                      </span>
                      <span className="muted hh-count">{n > 0 ? plural(n, '{0} Buchung', '{0} Buchungen') : ''}</span>
                    </button>
                  );
                })}
            </div>
          </section>
        ))}
      </div>
    </div>
  );
}
