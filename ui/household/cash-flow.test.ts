import { describe, expect, it } from 'vitest';
import type { Transaction } from '../core/types';
import { cashFlowModel, diagramHeight, layoutCashFlow } from './cash-flow';
import { monthStats } from './month-stats';
import { householdFixture, tx } from './test-support';

const doc = householdFixture();
const july = (transactions: Transaction[]) => monthStats({ ...doc, transactions }, '2024-07');

describe('cashFlowModel', () => {
  it('builds the node set of the fixture month', () => {
    const flow = cashFlowModel(monthStats(doc, '2024-05'));
    expect(flow.nodes.map((n) => [n.id, n.role, n.column])).toEqual([
      ['in-lohn', 'income', 0],
      ['in-__none', 'income', 0],
      ['wd-sav', 'income', 0],
      ['hub', 'hub', 1],
      ['ex-rent', 'expense', 2],
      ['ex-food', 'expense', 2],
      ['ex-small', 'expense', 2],
      ['sv-sav', 'saving', 2],
      ['sv-old', 'saving', 2],
      ['rest', 'rest', 2],
    ]);
    expect(flow.nodes.find((n) => n.id === 'wd-sav')?.name).toBe('Aus Sparkonto');
    expect(flow.nodes.find((n) => n.id === 'sv-old')?.name).toBe('→ Altes Sparheft');
    // 70 of 5240 is 1.3 %: folded. 5240 in, 2600 out.
    expect(flow.links.find((l) => l.target === 'ex-small')?.value).toBe(70);
    expect(flow.links.find((l) => l.target === 'rest')?.value).toBe(2640);
    expect([flow.totalIn, flow.totalOut]).toEqual([5240, 2600]);
  });

  it('shows income, hub, expenses, the savings account and the rest', () => {
    const flow = cashFlowModel(
      july([
        tx({ type: 'income', amount: 5000, date: '2024-07-25', accountId: 'chk', categoryId: 'lohn' }),
        tx({ type: 'expense', amount: 3000, date: '2024-07-02', accountId: 'chk', categoryId: 'rent' }),
        tx({ type: 'transfer', amount: 1000, date: '2024-07-03', accountId: 'chk', toAccountId: 'sav' }),
      ]),
    );
    expect(flow.links).toEqual([
      { source: 'in-lohn', target: 'hub', value: 5000 },
      { source: 'hub', target: 'ex-rent', value: 3000 },
      { source: 'hub', target: 'sv-sav', value: 1000 },
      { source: 'hub', target: 'rest', value: 1000 },
    ]);
  });

  it('draws the shortfall from reserves and leaves nothing over', () => {
    const flow = cashFlowModel(
      july([
        tx({ type: 'income', amount: 1000, date: '2024-07-25', accountId: 'chk', categoryId: 'lohn' }),
        tx({ type: 'expense', amount: 1500, date: '2024-07-02', accountId: 'chk', categoryId: 'rent' }),
      ]),
    );
    expect(flow.nodes.find((n) => n.id === 'reserve')).toMatchObject({ name: 'Aus Reserven', column: 0 });
    expect(flow.links.find((l) => l.source === 'reserve')?.value).toBe(500);
    expect(flow.nodes.some((n) => n.id === 'rest')).toBe(false);
  });

  it('folds every small expense group into one node with their sum', () => {
    const stats = july([
      tx({ type: 'income', amount: 5000, date: '2024-07-25', accountId: 'chk', categoryId: 'lohn' }),
      tx({ type: 'expense', amount: 50, date: '2024-07-02', accountId: 'chk', categoryId: 'rent' }),
      tx({ type: 'expense', amount: 60, date: '2024-07-02', accountId: 'chk', categoryId: 'food' }),
    ]);
    const flow = cashFlowModel(stats);
    expect(flow.nodes.filter((n) => n.role === 'expense').map((n) => n.id)).toEqual(['ex-small']);
    expect(flow.links.find((l) => l.target === 'ex-small')?.value).toBe(110);
    // Without a threshold nothing is folded.
    expect(cashFlowModel(stats, 0).nodes.filter((n) => n.role === 'expense').map((n) => n.id)).toEqual(['ex-food', 'ex-rent']);
  });

  it('keeps nodes but drops links of a fraction of a cent', () => {
    const flow = cashFlowModel(
      july([
        tx({ type: 'income', amount: 100, date: '2024-07-25', accountId: 'chk', categoryId: 'lohn' }),
        tx({ type: 'expense', amount: 100.004, date: '2024-07-02', accountId: 'chk', categoryId: 'rent' }),
      ]),
    );
    expect(flow.nodes.some((n) => n.id === 'reserve')).toBe(true);
    expect(flow.links.some((l) => l.source === 'reserve')).toBe(false);
  });
});

describe('layoutCashFlow', () => {
  it('draws nothing for a month without links', () => {
    expect(layoutCashFlow(cashFlowModel(july([])))).toBeNull();
  });

  it('places the columns inside the drawing area, largest node on top', () => {
    const flow = cashFlowModel(monthStats(doc, '2024-05'));
    const layout = layoutCashFlow(flow, 1000);
    if (!layout) throw new Error('no layout');
    expect(layout.height).toBe(320);
    const byId = new Map(layout.nodes.map((n) => [n.id, n]));
    expect(byId.get('in-lohn')?.x0).toBe(170);
    expect(byId.get('rest')?.x1).toBe(780);
    expect(byId.get('hub')?.x0).toBeCloseTo((170 + 780 - 4) / 2, 6);
    for (const n of layout.nodes) {
      expect(n.x1 - n.x0).toBe(4);
      expect(n.y0).toBeGreaterThanOrEqual(22 - 1e-9);
      expect(n.y1).toBeLessThanOrEqual(314 + 1e-9);
    }
    const right = layout.nodes.filter((n) => n.column === 2).sort((a, b) => a.y0 - b.y0);
    expect(right[0].id).toBe('rest');
    expect(right.map((n) => n.value)).toEqual([...right.map((n) => n.value)].sort((a, b) => b - a));
    for (const l of layout.links) expect(l.path).toMatch(/^M[\d.,-]+C/);
  });

  it.each([
    { width: 1000, left: 260, right: 300 },
    { width: 500, left: 120, right: 330 },
  ])('leaves the labels their room inside the drawing: $width wide', ({ width, left, right }) => {
    const layout = layoutCashFlow(cashFlowModel(monthStats(doc, '2024-05')), width, { left, right });
    if (!layout) throw new Error('no layout');
    for (const n of layout.nodes) {
      if (n.column === 0) expect(n.x0).toBeGreaterThanOrEqual(left);
      if (n.column === 2) expect(n.x1 + right).toBeLessThanOrEqual(layout.width);
    }
    expect(layout.width).toBeGreaterThanOrEqual(width);
  });

  it('lets no two ribbons cross at the hub', () => {
    const amounts = [1980, 680, 650, 429, 285, 265, 253, 187];
    const cats = amounts.map((_, i) => ({ id: `c${i}`, name: `K${i}`, kind: 'expense', icon: 'tag' }));
    const stats = monthStats(
      {
        ...doc,
        categories: [...doc.categories, ...cats],
        transactions: [
          // What is left (3518) is larger than the largest expense, so its node comes first but its link last.
          tx({ type: 'income', amount: 9000, date: '2024-07-25', accountId: 'chk', categoryId: 'lohn' }),
          tx({ type: 'income', amount: 834, date: '2024-07-20', accountId: 'chk' }),
          tx({ type: 'transfer', amount: 1000, date: '2024-07-03', accountId: 'chk', toAccountId: 'sav' }),
          tx({ type: 'transfer', amount: 587, date: '2024-07-03', accountId: 'chk', toAccountId: 'pen' }),
          ...amounts.map((amount, i) => tx({ type: 'expense', amount, date: '2024-07-05', accountId: 'chk', categoryId: `c${i}` })),
        ],
      },
      '2024-07',
    );
    const layout = layoutCashFlow(cashFlowModel(stats), 1000);
    if (!layout) throw new Error('no layout');
    const y0 = new Map(layout.nodes.map((n) => [n.id, n.y0]));
    // Where a ribbon meets the hub: the first point of its path when it leaves, the last when it arrives.
    const points = (path: string) => [...path.matchAll(/(-?[\d.]+),(-?[\d.]+)/g)].map((m) => Number(m[2]));
    const out = layout.links.filter((l) => l.source === 'hub');
    const inn = layout.links.filter((l) => l.target === 'hub');
    const order = <T,>(list: T[], key: (x: T) => number) => [...list].sort((a, b) => key(a) - key(b));
    expect(order(out, (l) => points(l.path)[0]).map((l) => l.target)).toEqual(order(out, (l) => y0.get(l.target) ?? 0).map((l) => l.target));
    expect(order(inn, (l) => points(l.path).at(-1) ?? 0).map((l) => l.source)).toEqual(order(inn, (l) => y0.get(l.source) ?? 0).map((l) => l.source));
  });

  it('keeps a narrow container at the minimum drawing width and grows with many nodes', () => {
    const flow = cashFlowModel(monthStats(doc, '2024-05'));
    const layout = layoutCashFlow(flow, 300);
    expect(Math.max(...(layout?.nodes ?? []).map((n) => n.x1))).toBe(410);
    // The drawing is wider than the container, so the view scales it down instead of spilling over.
    expect(layout?.width).toBe(410 + 220);
    expect(diagramHeight({ nodes: Array.from({ length: 9 }, (_, i) => ({ id: `x${i}`, name: '', role: 'expense', column: 2 })) })).toBe(360);
  });
});
