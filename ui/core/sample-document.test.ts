import { describe, expect, it } from 'vitest';
import { sampleDocument } from './sample-document';

// 20 March 2026, a Friday, late morning local time.
const NOW = new Date(2026, 2, 20, 10, 30);
const seeded = (seed: number) => () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};

describe('sampleDocument', () => {
  const doc = sampleDocument({ now: NOW, random: seeded(7) });
  const accountIds = new Set(doc.accounts.map((a) => a.id));
  const categoryIds = new Set(doc.categories.map((c) => c.id));

  it('books the standing orders from day 1 six months ago up to today, but not the insurance due in 12 days', () => {
    const byOrder = (name: string) => doc.transactions.filter((t) => t.payee === name && t.recurringId);
    expect(byOrder('Lohn').map((t) => t.date).sort()).toEqual([
      '2025-09-25',
      '2025-10-25',
      '2025-11-25',
      '2025-12-25',
      '2026-01-25',
      '2026-02-25',
    ]);
    expect(byOrder('Miete')).toHaveLength(7);
    expect(byOrder('Steuerrate').map((t) => t.date)).toContain('2026-03-15');
    expect(byOrder('Kreditkarte ausgleichen').map((t) => t.date)).toContain('2026-03-20'); // due today counts
    const insurance = doc.recurring.find((r) => r.name === 'Hausrat- & Haftpflicht')!;
    expect(insurance).toMatchObject({ frequency: 'yearly', startDate: '2026-04-01', nextDate: '2026-04-01', active: true });
    expect(byOrder('Hausrat- & Haftpflicht')).toHaveLength(0);
    expect(doc.recurring.find((r) => r.name === 'Lohn')!.nextDate).toBe('2026-03-25');
  });

  it('keeps every booking inside the window, sorted newest first, created now, with valid references', () => {
    const dates = doc.transactions.map((t) => t.date);
    expect([...dates].sort().reverse()).toEqual(dates);
    for (const t of doc.transactions) {
      expect(t.date >= '2025-09-01' && t.date <= '2026-03-20').toBe(true);
      expect(t.createdAt).toBe(NOW.toISOString());
      expect(accountIds.has(t.accountId)).toBe(true);
      if (t.toAccountId) expect(accountIds.has(t.toAccountId)).toBe(true);
      if (t.categoryId) expect(categoryIds.has(t.categoryId)).toBe(true);
      expect(t.amount).toBeGreaterThan(0);
      expect(Math.abs(t.amount * 20 - Math.round(t.amount * 20))).toBeLessThan(1e-6);
    }
    expect(doc.transactions.filter((t) => t.payee === 'Ferien Lissabon')).toMatchObject([
      { date: '2025-12-08', amount: 1240, type: 'expense' },
    ]);
  });

  it.each([
    ['never', () => 0.99, 0],
    ['always', () => 0, 1],
  ])('draws the optional daily spending from the random source (%s)', (_name, random, perDay) => {
    const d = sampleDocument({ now: NOW, random });
    const days = 201; // 1 Sep 2025 up to and including 20 Mar 2026
    const count = (payees: string[]) => d.transactions.filter((t) => payees.includes(t.payee ?? '')).length;
    expect(count(['ÖV-Ticket'])).toBe(days * perDay);
    expect(count(['Café', 'Mittagessen', 'Pizzeria', 'Abendessen'])).toBe(days * perDay);
    expect(count(['Freelance-Projekt'])).toBe(7 * perDay);
    // Groceries on every Wednesday and Saturday regardless of chance.
    expect(count(['Supermarkt']) + count(['Wocheneinkauf'])).toBe(57);
    expect(d.transactions.find((t) => t.payee === 'Supermarkt')!.date).toBe('2026-03-18');
  });

  it('builds positions, drawings, alerts, pension and the tax year relative to today', () => {
    const option = doc.positions.find((p) => p.symbol === 'NVDA-C200')!;
    expect(option.option).toEqual({ underlying: 'NVDA.US', right: 'call', strike: 200, expiry: '2026-07-18', multiplier: 100 });
    expect(option.txs[0]).toMatchObject({ date: '2026-01-20', quantity: 2, price: 9.4, fee: 9, type: 'buy' });
    expect(doc.positions.find((p) => p.symbol === 'AAPL.US')!.txs.map((t) => t.date)).toEqual(['2025-05-20', '2025-11-20']);
    expect(doc.positions.find((p) => p.symbol === 'PE-FONDS')).toMatchObject({ manualPrice: 28900 });
    const midnight = Date.UTC(2026, 2, 20);
    expect(doc.drawings['NVDA.US'][0].points).toEqual([
      { t: midnight - 214 * 86400000, p: 131.5 },
      { t: midnight - 4 * 86400000, p: 183 },
    ]);
    expect(doc.drawings['AAPL.US'].map((d) => d.kind)).toEqual(['trend', 'long', 'text']);
    expect(doc.alerts.map((a) => [a.symbol, a.condition, a.value, a.active])).toEqual([
      ['NVDA.US', 'above', 200, true],
      ['NESN.SW', 'below', 80, true],
    ]);
    expect(doc.accounts.every((a) => a.createdAt === '2025-08-20T08:00:00.000Z')).toBe(true);
    expect(doc.taxYears).toEqual([{ year: 2026, checklist: { lohnausweis: true, bank: true }, notes: '', pillar3a: 4800 }]);
    expect(doc.assets.every((a) => a.date === '2026-03-20')).toBe(true);
    expect(doc.settings).toMatchObject({ currency: 'CHF', edition: 'privat' });
  });

  it('gives fresh identifiers and different random bookings on every call', () => {
    const a = sampleDocument({ now: NOW });
    const b = sampleDocument({ now: NOW });
    expect(a.accounts[0].id).not.toBe(b.accounts[0].id);
    const amounts = (d: typeof a) => d.transactions.map((t) => t.amount).join();
    expect(amounts(a)).not.toBe(amounts(b));
  });
});
