// A large household for benchmarks: 100,000 bookings over ten years ending with the current
// month, on six accounts, with the default categories and a few standing orders. Deterministic.
import { emptyDocument } from '../ui/core/document';
import { addMonthsToMonth, daysInMonth, localToday } from '../ui/core/dates';
import type { Account, PersistedDocument, RecurringEntry, Transaction } from '../ui/core/types';

function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const PAYEES = ['Migros', 'Coop', 'SBB', 'Denner', 'Apotheke', 'Galaxus', 'Restaurant Krone', 'Bäckerei', 'Tankstelle', 'Kino'];

export function largeHousehold(count = 100_000, seed = 7, today = localToday()): PersistedDocument {
  const random = mulberry32(seed);
  const base = emptyDocument();
  const created = '2016-01-01T00:00:00.000Z';
  const accounts: Account[] = [
    { id: 'acc-chk', name: 'Privatkonto', type: 'checking', initialBalance: 12_000, createdAt: created },
    { id: 'acc-sav', name: 'Sparkonto', type: 'savings', initialBalance: 30_000, createdAt: created },
    { id: 'acc-card', name: 'Kreditkarte', type: 'credit', initialBalance: 0, createdAt: created },
    { id: 'acc-cash', name: 'Bargeld', type: 'cash', initialBalance: 300, createdAt: created },
    { id: 'acc-3a', name: 'Säule 3a', type: 'pension', initialBalance: 20_000, createdAt: created },
    { id: 'acc-old', name: 'Altes Sparheft', type: 'savings', initialBalance: 500, archived: true, createdAt: created },
  ];
  const income = base.categories.filter((c) => c.kind === 'income');
  const expense = base.categories.filter((c) => c.kind === 'expense');
  const months = 120;
  const first = addMonthsToMonth(today.slice(0, 7), -(months - 1));
  const perMonth = Math.ceil(count / months);
  const txs: Transaction[] = [];
  for (let m = 0; m < months && txs.length < count; m++) {
    const month = addMonthsToMonth(first, m);
    const days = daysInMonth(Number(month.slice(0, 4)), Number(month.slice(5, 7)));
    for (let i = 0; i < perMonth && txs.length < count; i++) {
      const day = 1 + Math.floor(random() * days);
      const date = `${month}-${String(day).padStart(2, '0')}`;
      const r = random();
      const n = txs.length;
      const id = `tx-${n}`;
      const createdAt = `${date}T12:00:00.000Z`;
      if (i === 0) {
        txs.push({ id, type: 'income', amount: 7350, date, accountId: 'acc-chk', categoryId: income[0].id, payee: 'Lohn', createdAt });
      } else if (r < 0.04) {
        const to = random() < 0.7 ? 'acc-sav' : 'acc-3a';
        txs.push({ id, type: 'transfer', amount: Math.round(random() * 1000), date, accountId: 'acc-chk', toAccountId: to, createdAt });
      } else if (r < 0.07) {
        txs.push({ id, type: 'income', amount: Math.round(random() * 20000) / 100, date, accountId: 'acc-chk', categoryId: income[1 + Math.floor(random() * (income.length - 1))].id, createdAt });
      } else {
        const account = random() < 0.6 ? 'acc-card' : random() < 0.8 ? 'acc-chk' : 'acc-cash';
        txs.push({
          id,
          type: 'expense',
          amount: Math.round(random() * 15000) / 100 + 1,
          date,
          accountId: account,
          categoryId: expense[Math.floor(random() * expense.length)].id,
          payee: PAYEES[Math.floor(random() * PAYEES.length)],
          ...(random() < 0.1 ? { note: 'mit Beleg' } : {}),
          createdAt,
        });
      }
    }
  }
  txs.sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
  const next = `${addMonthsToMonth(today.slice(0, 7), 1)}-01`;
  const recurring: RecurringEntry[] = [
    { id: 'ro-rent', name: 'Miete', type: 'expense', amount: 1980, accountId: 'acc-chk', categoryId: expense[0].id, frequency: 'monthly', startDate: `${first}-01`, nextDate: next, active: true },
    { id: 'ro-save', name: 'Sparauftrag', type: 'transfer', amount: 500, accountId: 'acc-chk', toAccountId: 'acc-sav', frequency: 'monthly', startDate: `${first}-01`, nextDate: next, active: true },
  ];
  // Through JSON like a document loaded from its file, so that texts are flat strings as in the app.
  return JSON.parse(JSON.stringify({ ...base, accounts, transactions: txs, recurring })) as PersistedDocument;
}
