// The cash-flow model of a month: where the money came from and where it went, as Sankey nodes
// and links, and their geometry for the diagram.
import { sankey, sankeyLinkHorizontal, type SankeyLink, type SankeyNode } from 'd3-sankey';
import type { MonthStats } from './month-stats';

export type FlowRole = 'income' | 'reserve' | 'hub' | 'expense' | 'saving' | 'rest';

export interface FlowNode {
  readonly id: string;
  readonly name: string;
  readonly role: FlowRole;
  /** 0 left, 1 middle, 2 right. */
  readonly column: 0 | 1 | 2;
}

export interface FlowLink {
  readonly source: string;
  readonly target: string;
  readonly value: number;
}

export interface CashFlow {
  readonly nodes: readonly FlowNode[];
  readonly links: readonly FlowLink[];
  readonly totalIn: number;
  readonly totalOut: number;
}

/** Expense groups below this share of the larger side are folded into "Weitere Ausgaben". */
export const DEFAULT_FOLD_THRESHOLD = 0.02;

export function cashFlowModel(stats: MonthStats, threshold: number = DEFAULT_FOLD_THRESHOLD): CashFlow {
  const totalIn = stats.income + stats.withdrawn;
  const totalOut = stats.expense + stats.saved;
  const scale = Math.max(totalIn, totalOut) || 1;
  const nodes: FlowNode[] = [];
  const links: FlowLink[] = [];
  const HUB = 'hub';

  for (const g of stats.incomeByCategory) {
    nodes.push({ id: `in-${g.id}`, name: g.name, role: 'income', column: 0 });
    links.push({ source: `in-${g.id}`, target: HUB, value: g.amount });
  }
  for (const w of stats.withdrawals) {
    nodes.push({ id: `wd-${w.account.id}`, name: `Aus ${w.account.name}`, role: 'income', column: 0 });
    links.push({ source: `wd-${w.account.id}`, target: HUB, value: w.amount });
  }
  if (totalOut > totalIn) {
    nodes.push({ id: 'reserve', name: 'Aus Reserven', role: 'reserve', column: 0 });
    links.push({ source: 'reserve', target: HUB, value: totalOut - totalIn });
  }
  nodes.push({ id: HUB, name: 'Verfügbar', role: 'hub', column: 1 });

  let small = 0;
  for (const g of stats.expenseByCategory) {
    if (threshold && g.amount / scale < threshold) {
      small += g.amount;
      continue;
    }
    nodes.push({ id: `ex-${g.id}`, name: g.name, role: 'expense', column: 2 });
    links.push({ source: HUB, target: `ex-${g.id}`, value: g.amount });
  }
  if (small > 0) {
    nodes.push({ id: 'ex-small', name: 'Weitere Ausgaben', role: 'expense', column: 2 });
    links.push({ source: HUB, target: 'ex-small', value: small });
  }
  for (const s of stats.savings) {
    nodes.push({ id: `sv-${s.account.id}`, name: `→ ${s.account.name}`, role: 'saving', column: 2 });
    links.push({ source: HUB, target: `sv-${s.account.id}`, value: s.amount });
  }
  if (totalIn > totalOut) {
    nodes.push({ id: 'rest', name: 'Übrig', role: 'rest', column: 2 });
    links.push({ source: HUB, target: 'rest', value: totalIn - totalOut });
  }
  return { nodes, links: links.filter((l) => l.value > 0.005), totalIn, totalOut };
}

// ---- geometry ----

export interface PlacedNode extends FlowNode {
  readonly x0: number;
  readonly x1: number;
  readonly y0: number;
  readonly y1: number;
  readonly value: number;
}

export interface PlacedLink extends FlowLink {
  readonly sourceRole: FlowRole;
  readonly targetRole: FlowRole;
  /** Stroke width: the layout width, at least 1. */
  readonly width: number;
  /** SVG path of the horizontal cubic ribbon. */
  readonly path: string;
}

export interface FlowLayout {
  /** The drawing's width: the container's, or more when the labels need it (the view then scales it down). */
  readonly width: number;
  readonly height: number;
  readonly nodes: readonly PlacedNode[];
  readonly links: readonly PlacedLink[];
}

export const NODE_WIDTH = 4;

/** Room beside the outer columns for their labels, in the drawing's units. */
export interface LabelMargins {
  readonly left: number;
  readonly right: number;
}

const DEFAULT_MARGINS: LabelMargins = { left: 170, right: 220 };
/** The ribbons between the outer columns never get narrower than this. */
const MIN_FLOW_WIDTH = 240;

export function diagramHeight(flow: Pick<CashFlow, 'nodes'>): number {
  let left = 0;
  let right = 0;
  for (const n of flow.nodes) {
    if (n.column === 0) left++;
    else if (n.column === 2) right++;
  }
  return Math.max(320, 40 * Math.max(left, right));
}

type SNode = SankeyNode<FlowNode, { value: number }>;
type SLink = SankeyLink<FlowNode, { value: number }>;

/**
 * Places the nodes in their columns; null when there is nothing to draw. The outer columns keep
 * `margins` free for their labels, so every label lies inside the drawing's width.
 */
export function layoutCashFlow(flow: CashFlow, width = 800, margins: LabelMargins = DEFAULT_MARGINS): FlowLayout | null {
  if (flow.links.length === 0) return null;
  const height = diagramHeight(flow);
  const right = Math.max(width - margins.right, margins.left + MIN_FLOW_WIDTH);
  // The layout writes its results into the records it is given, so it gets copies.
  const nodes = flow.nodes.map((n) => ({ ...n }));
  const links = flow.links.map((l) => ({ ...l }));
  const layout = sankey<FlowNode, { value: number }>()
    .nodeId((n) => n.id)
    .nodeAlign((n) => n.column)
    .nodeWidth(NODE_WIDTH)
    .nodePadding(18)
    .nodeSort((a, b) => (b.value ?? 0) - (a.value ?? 0))
    .extent([
      [margins.left, 22],
      [right, height - 6],
    ]);
  const graph = layout({ nodes, links } as { nodes: SNode[]; links: SLink[] });
  // Ribbons leave and enter each node in the order of the nodes at their other end, so they do not cross.
  const top = (n: SNode | string | number) => (typeof n === 'object' ? (n.y0 ?? 0) : 0);
  for (const n of graph.nodes) {
    n.sourceLinks?.sort((a, b) => top(a.target) - top(b.target));
    n.targetLinks?.sort((a, b) => top(a.source) - top(b.source));
  }
  layout.update(graph);
  const path = sankeyLinkHorizontal<FlowNode, { value: number }>();
  return {
    width: Math.max(width, right + margins.right),
    height,
    nodes: graph.nodes.map((n) => ({
      id: n.id,
      name: n.name,
      role: n.role,
      column: n.column,
      x0: n.x0 ?? 0,
      x1: n.x1 ?? 0,
      y0: n.y0 ?? 0,
      y1: n.y1 ?? 0,
      value: n.value ?? 0,
    })),
    links: graph.links.map((l) => {
      const s = l.source as SNode;
      const t = l.target as SNode;
      return {
        source: s.id,
        target: t.id,
        value: l.value,
        sourceRole: s.role,
        targetRole: t.role,
        width: Math.max(1, l.width ?? 0),
        path: path(l) ?? '',
      };
    }),
  };
}

/** Colour and opacity of a ribbon, by where it comes from and goes to. */
export function linkPaint(link: Pick<PlacedLink, 'sourceRole' | 'targetRole'>): { color: string; opacity: number } {
  if (link.sourceRole === 'reserve') return { color: '#c4877a', opacity: 0.18 };
  if (link.sourceRole === 'income') return { color: '#c9b48f', opacity: 0.12 };
  if (link.targetRole === 'saving') return { color: '#c9b48f', opacity: 0.34 };
  if (link.targetRole === 'rest') return { color: '#c9b48f', opacity: 0.22 };
  return { color: '#ecebe7', opacity: 0.06 };
}

export function nodeColor(role: FlowRole): string {
  switch (role) {
    case 'hub':
      return '#ecebe7';
    case 'expense':
      return '#6f6d68';
    case 'reserve':
      return '#c4877a';
    default:
      return '#c9b48f';
  }
}
