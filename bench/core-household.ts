// A generated ten-year household for the core benchmarks: 20 accounts, 60 standing orders and
// 100'000 bookings, written as the data file text the store loads at start-up.
import { addDays, addMonths, localToday } from '../ui/core/dates';
import { dataFileText, emptyDocument } from '../ui/core/document';
import { defaultDevice } from '../ui/core/store';
import type { Account, Frequency, PersistedDocument, RecurringEntry, Transaction } from '../ui/core/types';

/** A small seeded generator, so every run measures the same household. */
function mulberry32(seed: number): () => number {
  let a = seed;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface Household {
  readonly doc: PersistedDocument;
  readonly text: string;
}

export function generateHousehold(bookings = 100_000, accounts = 20, standingOrders = 60): Household {
  const random = mulberry32(20260315);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];
  const base = emptyDocument();
  const today = localToday();
  const start = addMonths(today, -120);
  const types = ['checking', 'savings', 'credit', 'cash', 'pension', 'other'] as const;
  const accountList: Account[] = Array.from({ length: accounts }, (_, i) => ({
    id: `acc-${i}`,
    name: `Konto ${i + 1}`,
    type: types[i % types.length],
    institution: 'Bank',
    initialBalance: Math.round(random() * 1_000_000) / 100,
    createdAt: `${start}T08:00:00.000Z`,
  }));
  const income = base.categories.filter((c) => c.kind === 'income').map((c) => c.id);
  const expense = base.categories.filter((c) => c.kind === 'expense').map((c) => c.id);
  const days = 3652;
  const transactions: Transaction[] = [];
  for (let i = 0; i < bookings; i++) {
    const date = addDays(start, Math.floor(random() * days));
    const roll = random();
    const type = roll < 0.15 ? 'income' : roll < 0.9 ? 'expense' : 'transfer';
    const accountId = pick(accountList).id;
    transactions.push({
      id: `tx-${i}`,
      type,
      amount: Math.round(random() * 200_000) / 100 + 0.05,
      date,
      accountId,
      ...(type === 'transfer' ? { toAccountId: pick(accountList).id } : { categoryId: pick(type === 'income' ? income : expense) }),
      payee: `Empfänger ${i % 700}`,
      ...(i % 9 === 0 ? { note: 'Notiz zur Buchung' } : {}),
      createdAt: `${date}T${String(8 + (i % 12)).padStart(2, '0')}:00:00.000Z`,
    });
  }
  transactions.sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : a.createdAt < b.createdAt ? 1 : -1));
  const frequencies: Frequency[] = ['weekly', 'monthly', 'monthly', 'monthly', 'quarterly', 'halfyearly', 'yearly'];
  const recurring: RecurringEntry[] = Array.from({ length: standingOrders }, (_, i) => ({
    id: `so-${i}`,
    name: `Dauerauftrag ${i + 1}`,
    type: i % 5 === 0 ? 'income' : 'expense',
    amount: 50 + i * 10,
    accountId: accountList[i % accounts].id,
    categoryId: i % 5 === 0 ? pick(income) : pick(expense),
    frequency: frequencies[i % frequencies.length],
    startDate: addDays(start, i),
    // Last run a month ago: a start-up books the executions of the past weeks.
    nextDate: addDays(addMonths(today, -1), i % 28),
    active: true,
  }));
  const doc: PersistedDocument = { ...base, accounts: accountList, transactions, recurring };
  return { doc, text: dataFileText(doc, defaultDevice()) };
}
