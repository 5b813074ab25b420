// The cash-flow diagram: money from the left column flows through the hub to the right column.
import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { formatNumber } from '../../core/format';
import { layoutCashFlow, linkPaint, nodeColor, type CashFlow, type FlowLayout, type LabelMargins, type PlacedNode } from '../cash-flow';
import { tr } from './text';

/** Names the engine gives fixed nodes; category and account names are the user's own. */
function nodeLabel(n: PlacedNode): string {
  if (n.role === 'hub' || n.role === 'rest' || n.role === 'reserve' || n.id === 'ex-small') return tr(n.name);
  if (n.id === 'in-__none' || n.id === 'ex-__none') return tr(n.name);
  if (n.id.startsWith('wd-')) return tr('Aus {0}', n.name.slice('Aus '.length));
  return n.name;
}

/** Space between an outer node and its label. */
const LABEL_GAP = 14;

let measuring: CanvasRenderingContext2D | null | undefined;

/** The drawn width of a text in the diagram's font; an estimate where no canvas is at hand. */
function textWidth(text: string, size: number, weight = 400): number {
  if (measuring === undefined) measuring = typeof document !== 'undefined' ? document.createElement('canvas').getContext('2d') : null;
  if (!measuring) return text.length * size * 0.62;
  measuring.font = `${weight} ${size}px "Inter Variable", Inter, system-ui, sans-serif`;
  return measuring.measureText(text).width;
}

const shareOf = (n: PlacedNode, total: number) => (total > 0 ? Math.round((n.value / total) * 100) : 0);

/** The room the longest label of each outer column needs: name, value and share as drawn below. */
function labelMargins(layout: FlowLayout, total: number): LabelMargins {
  const widths = (column: number) =>
    layout.nodes
      .filter((n) => n.column === column)
      .map((n) => textWidth(nodeLabel(n), 12.5) + 10 + textWidth(formatNumber(n.value, 0), 12.5) + 7 + textWidth(`${shareOf(n, total)}%`, 11.5));
  // The canvas knows neither the diagram's tabular figures nor, before it has loaded, the web font:
  // a tenth more keeps the longest label clear of the edge.
  const room = (w: number[]) => Math.ceil(Math.max(40, ...w) * 1.1 + LABEL_GAP + 4);
  return { left: room(widths(0)), right: room(widths(2)) };
}

export function CashFlowDiagram({ flow, total }: { readonly flow: CashFlow; readonly total: number }) {
  const box = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(800);
  const [hover, setHover] = useState<string | null>(null);

  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const measure = () => {
      const w = Math.round(el.clientWidth);
      if (w > 0) setWidth(w);
    };
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  const layout = useMemo(() => {
    // A first pass gives the node values; the second leaves the labels exactly the room they need.
    const first = layoutCashFlow(flow, width);
    return first && layoutCashFlow(flow, width, labelMargins(first, total));
  }, [flow, width, total]);
  const neighbours = useMemo(() => {
    if (!hover || !layout) return null;
    const set = new Set([hover]);
    for (const l of layout.links) {
      if (l.source === hover) set.add(l.target);
      if (l.target === hover) set.add(l.source);
    }
    return set;
  }, [hover, layout]);

  return (
    <div ref={box} className="hh-sankey" translate="no">
      {layout && (
        <svg
          viewBox={`0 0 ${layout.width} ${layout.height}`}
          width="100%"
          role="img"
          aria-label={tr('Sankey-Diagramm des Geldflusses')}
        >
          <g fill="none">
            {layout.links.map((l) => {
              const paint = linkPaint(l);
              const touching = hover && (l.source === hover || l.target === hover);
              const opacity = !hover ? paint.opacity : touching ? Math.min(2.2 * paint.opacity, 0.5) : 0.025;
              return (
                <path
                  key={`${l.source}>${l.target}`}
                  className="hh-sankey-link"
                  d={l.path}
                  stroke={paint.color}
                  strokeOpacity={opacity}
                  strokeWidth={l.width}
                />
              );
            })}
          </g>
          {layout.nodes.map((n) => {
            const h = Math.max(1.5, n.y1 - n.y0);
            const cy = (n.y0 + n.y1) / 2;
            const dim = neighbours && !neighbours.has(n.id);
            const share = shareOf(n, total);
            return (
              <g
                key={n.id}
                className="hh-sankey-node"
                opacity={dim ? 0.3 : 1}
                onMouseEnter={() => setHover(n.id)}
                onMouseLeave={() => setHover((h0) => (h0 === n.id ? null : h0))}
              >
                <rect x={n.x0} y={cy - h / 2} width={n.x1 - n.x0} height={h} fill={nodeColor(n.role)} />
                <rect x={(n.x0 + n.x1) / 2 - 10} y={n.y0 - 2} width={20} height={h + 4} fill="transparent" />
                {n.role === 'hub' ? (
                  <text
                    className="hh-sankey-hub"
                    x={(n.x0 + n.x1) / 2}
                    y={n.y0 - 10}
                    textAnchor="middle"
                    fontSize={10}
                    fontWeight={500}
                    letterSpacing="0.16em"
                    fill="#8f8d88"
                  >
                    {nodeLabel(n).toUpperCase()}
                  </text>
                ) : (
                  <text
                    className="hh-sankey-label"
                    x={n.column === 0 ? n.x0 - 14 : n.x1 + 14}
                    y={cy}
                    dy="0.35em"
                    textAnchor={n.column === 0 ? 'end' : 'start'}
                    fontSize={12.5}
                  >
                    <tspan className="hh-sankey-name" fill={n.role === 'rest' ? '#c9b48f' : '#ecebe7'}>
                      {nodeLabel(n)}
                    </tspan>
                    <tspan className="hh-sankey-value" dx={10} fill="#8f8d88">
                      {formatNumber(n.value, 0)}
                    </tspan>
                    <tspan className="hh-sankey-share" dx={7} fill="#8f8d88" fontSize={11.5}>
                      {share}%
                    </tspan>
                  </text>
                )}
              </g>
            );
          })}
        </svg>
      )}
    </div>
  );
}
