// The sample household: half a year of history with standing orders, everyday spending, a small
// depot with an option and a private investment, real estate with a mortgage, pension figures,
// chart drawings and two price alerts, so that every page of both editions has something to show.
import { addDays, addMonths, addMonthsToMonth, localToday, parseDateText } from './dates';
import { emptyDocument } from './document';
import { newId } from './ids';
import { bookDueStandingOrders } from '../household/standing-orders';
import type {
  Account,
  AccountType,
  Asset,
  DateText,
  Drawing,
  PersistedDocument,
  Position,
  PositionTx,
  PriceAlert,
  RecurringEntry,
  Transaction,
} from './types';

export interface SampleOptions {
  /** The current instant; local date and month are derived from it. */
  readonly now?: Date;
  /** Uniform random numbers in [0, 1). */
  readonly random?: () => number;
}

const DAY_MS = 86_400_000;
const MAX_DAYS = 240;

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Day of the week of a calendar date, 0 = Sunday; computed in UTC so local time plays no part. */
function weekday(date: DateText): number {
  const d = parseDateText(date)!;
  return new Date(Date.UTC(d.year, d.month - 1, d.day)).getUTCDay();
}

export function sampleDocument(options: SampleOptions = {}): PersistedDocument {
  const now = options.now ?? new Date();
  const random = options.random ?? Math.random;
  const nowText = now.toISOString();
  const today = localToday(now);
  const month = today.slice(0, 7);
  const sixAgo = addMonthsToMonth(month, -6);
  const dayOfSixAgo = (d: number): DateText => `${sixAgo}-${pad2(d)}`;
  const base = emptyDocument();

  const category = (name: string): string => {
    const found = base.categories.find((c) => c.name === name);
    if (!found) throw new Error(`Kategorie fehlt: ${name}`);
    return found.id;
  };

  const createdAt = `${addMonths(today, -7)}T08:00:00.000Z`;
  const account = (name: string, type: AccountType, initialBalance: number, institution?: string): Account => ({
    id: newId(),
    name,
    type,
    initialBalance,
    createdAt,
    ...(institution ? { institution } : {}),
  });
  const privat = account('Privatkonto', 'checking', 3200, 'Hausbank');
  const spar = account('Sparkonto', 'savings', 18500, 'Hausbank');
  const saeule = account('Säule 3a', 'pension', 21400);
  const kredit = account('Kreditkarte', 'credit', 0);
  const bar = account('Bargeld', 'cash', 180);

  const order = (
    name: string,
    type: 'income' | 'expense' | 'transfer',
    amount: number,
    from: Account,
    target: string | Account,
    startDate: DateText,
    frequency: 'monthly' | 'yearly' = 'monthly',
  ): RecurringEntry => ({
    id: newId(),
    name,
    type,
    amount,
    accountId: from.id,
    ...(typeof target === 'string' ? { categoryId: category(target) } : { toAccountId: target.id }),
    frequency,
    startDate,
    nextDate: startDate,
    active: true,
  });
  const orders: RecurringEntry[] = [
    order('Lohn', 'income', 7350, privat, 'Lohn', dayOfSixAgo(25)),
    order('Miete', 'expense', 1980, privat, 'Wohnen', dayOfSixAgo(1)),
    order('Krankenkasse', 'expense', 428.6, privat, 'Krankenkasse', dayOfSixAgo(5)),
    order('Streaming', 'expense', 35.85, kredit, 'Abos', dayOfSixAgo(12)),
    order('Handy & Internet', 'expense', 88.9, privat, 'Telefon & Internet', dayOfSixAgo(10)),
    order('Steuerrate', 'expense', 680, privat, 'Steuern', dayOfSixAgo(15)),
    order('Sparauftrag', 'transfer', 1000, privat, spar, dayOfSixAgo(26)),
    order('Säule 3a', 'transfer', 587, privat, saeule, dayOfSixAgo(27)),
    order('Kreditkarte ausgleichen', 'transfer', 1450, privat, kredit, dayOfSixAgo(20)),
    order('Bargeldbezug', 'transfer', 200, privat, bar, dayOfSixAgo(2)),
    order('Hausrat- & Haftpflicht', 'expense', 289, privat, 'Versicherungen', addDays(today, 12), 'yearly'),
  ];
  const run = bookDueStandingOrders(orders, today, nowText);

  // r(a, b): uniform between a and b, rounded to five centimes.
  const r = (a: number, b: number) => Math.round(Math.round((a + random() * (b - a)) * 20)) / 20;
  const bookings: Transaction[] = [...run.bookings];
  const book = (type: 'income' | 'expense', amount: number, date: DateText, from: Account, cat: string, payee: string) =>
    bookings.push({
      id: newId(),
      type,
      amount,
      date,
      accountId: from.id,
      categoryId: category(cat),
      payee,
      createdAt: nowText,
    });
  const pickOf = (i: number, payees: readonly string[]) => payees[i % payees.length];

  for (let i = 0; i < MAX_DAYS; i++) {
    const date = addDays(dayOfSixAgo(1), i);
    if (date > today) break;
    const wd = weekday(date);
    if (wd === 3 || wd === 6) {
      book('expense', r(45, 140), date, kredit, 'Lebensmittel', wd === 3 ? 'Supermarkt' : 'Wocheneinkauf');
    }
    if (random() < 0.2) {
      book('expense', r(14, 75), date, kredit, 'Restaurant & Café', pickOf(i, ['Café', 'Mittagessen', 'Pizzeria', 'Abendessen']));
    }
    if (random() < 0.12) book('expense', r(4.4, 32), date, privat, 'Mobilität', 'ÖV-Ticket');
    if (random() < 0.06) {
      book('expense', r(35, 220), date, kredit, 'Shopping', pickOf(i, ['Kleidung', 'Elektronik', 'Online-Shop', 'Möbel']));
    }
    if (random() < 0.06) {
      book('expense', r(20, 110), date, bar, 'Freizeit', pickOf(i, ['Kino', 'Konzert', 'Fitness', 'Ausflug']));
    }
    if (random() < 0.03) book('expense', r(25, 90), date, privat, 'Gesundheit', 'Apotheke');
    if (date.endsWith('-15') && random() < 0.6) {
      book('income', r(250, 900), date, privat, 'Nebeneinkommen', 'Freelance-Projekt');
    }
  }
  const holiday = `${addMonthsToMonth(month, -3)}-08`;
  book('expense', 1240, holiday, kredit, 'Ferien', 'Ferien Lissabon');
  book('income', 86.4, holiday, spar, 'Zinsen & Dividenden', 'Zinsgutschrift');

  const transactions = bookings
    .map((t) => ({ ...t, createdAt: nowText }))
    .sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));

  const buy = (monthsAgo: number, quantity: number, price: number): PositionTx => ({
    id: newId(),
    date: addMonths(today, -monthsAgo),
    type: 'buy',
    quantity,
    price,
    fee: 9,
  });
  const position = (
    symbol: string,
    name: string,
    type: string,
    currency: string,
    txs: PositionTx[],
    extra: Partial<Position> = {},
  ): Position => ({ id: newId(), symbol, name, type, currency, txs, ...extra });
  const positions: Position[] = [
    position('NESN.SW', 'Nestlé SA', 'Common Stock', 'CHF', [buy(14, 40, 92.4)]),
    position('NOVN.SW', 'Novartis AG', 'Common Stock', 'CHF', [buy(11, 30, 88.1)]),
    position('ROG.SW', 'Roche Holding AG', 'Common Stock', 'CHF', [buy(9, 8, 241)]),
    position('AAPL.US', 'Apple Inc', 'Common Stock', 'USD', [buy(10, 15, 182), buy(4, 5, 214)]),
    position('VT.US', 'Vanguard Total World Stock ETF', 'ETF', 'USD', [buy(16, 60, 108.5)]),
    position('BTC-USD.CC', 'Bitcoin', 'Crypto', 'USD', [buy(8, 0.12, 61500)]),
    position('NVDA-C200', 'NVIDIA Call 200', 'Option', 'USD', [buy(2, 2, 9.4)], {
      option: { underlying: 'NVDA.US', right: 'call', strike: 200, expiry: addDays(today, 120), multiplier: 100 },
    }),
    position('PE-FONDS', 'Private-Equity-Fonds II', 'Private Equity', 'CHF', [buy(20, 1, 25000)], {
      manualPrice: 28900,
      note: 'Bewertung laut Quartalsbericht',
    }),
  ];

  const asset = (name: string, kind: string, value: number): Asset => ({ id: newId(), name, kind, value, date: today });
  const assets: Asset[] = [
    asset('Eigentumswohnung Zürich', 'immobilie', 1150000),
    asset('Hypothek (Festhypothek 10 J.)', 'hypothek', 780000),
    asset('Auto', 'fahrzeug', 24000),
    asset('Pensionskasse', 'vorsorge', 186000),
  ];

  const t = parseDateText(today)!;
  const midnight = Date.UTC(t.year, t.month - 1, t.day);
  const at = (days: number, p: number) => ({ t: midnight - days * DAY_MS, p });
  const drawings: Record<string, Drawing[]> = {
    'NVDA.US': [{ id: newId(), kind: 'fib', points: [at(214, 131.5), at(4, 183)] }],
    'AAPL.US': [
      { id: newId(), kind: 'trend', points: [at(200, 205), at(30, 236)] },
      { id: newId(), kind: 'long', points: [at(60, 226), at(20, 246), at(20, 218)] },
      { id: newId(), kind: 'text', points: [at(150, 252)], text: 'Ausbruch abwarten' },
    ],
  };

  const alert = (symbol: string, name: string, condition: string, value: number): PriceAlert => ({
    id: newId(),
    symbol,
    name,
    condition,
    value,
    active: true,
    createdAt: nowText,
  });

  return {
    ...base,
    accounts: [privat, spar, saeule, kredit, bar],
    transactions,
    recurring: run.recurring,
    positions,
    drawings,
    alerts: [alert('NVDA.US', 'NVIDIA', 'above', 200), alert('NESN.SW', 'Nestlé', 'below', 80)],
    assets,
    pension: {
      birthYear: 1990,
      retirementAge: 65,
      pkBalance: 186000,
      pkBuyInPotential: 92000,
      pkPensionMonthly: 2900,
      ahvPensionMonthly: 2300,
      employedWithPk: true,
      pillar3aBalance: 41500,
      marginalTaxRate: 0.27,
      expectedReturn: 0.035,
      grossIncome: 118000,
      targetIncomeMonthly: 7000,
    },
    taxYears: [{ year: now.getFullYear(), checklist: { lohnausweis: true, bank: true }, notes: '', pillar3a: 4800 }],
  };
}
