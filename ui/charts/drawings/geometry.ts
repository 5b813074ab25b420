// Where drawings are on the plot: the segments that can be hit and the handles, in plot pixels of
// the current frame. Nothing here draws.
import type { Drawing, DrawingPoint } from '../../core/types';
import type { DrawingFrame } from '../chart/drawing-layer';

export interface Pt {
  readonly x: number;
  readonly y: number;
}
export type Segment = readonly [Pt, Pt];

export const HIT_DISTANCE = 6;

export function toPixels(points: readonly DrawingPoint[], f: DrawingFrame): Pt[] {
  return points.map((q) => ({ x: f.x(q.t), y: f.y(q.p) }));
}

const rectSides = (a: Pt, b: Pt): Segment[] => [
  [{ x: a.x, y: a.y }, { x: b.x, y: a.y }],
  [{ x: b.x, y: a.y }, { x: b.x, y: b.y }],
  [{ x: b.x, y: b.y }, { x: a.x, y: b.y }],
  [{ x: a.x, y: b.y }, { x: a.x, y: a.y }],
];

/** The segments a mouse can hit, and the handles (the points themselves). */
export function drawingGeometry(d: Drawing, f: DrawingFrame): { segments: Segment[]; handles: Pt[] } {
  const p = toPixels(d.points, f);
  const segments: Segment[] = [];
  const [p0, p1, p2] = p;
  if (!p0) return { segments, handles: p };
  switch (d.kind) {
    case 'hline':
      segments.push([{ x: 0, y: p0.y }, { x: f.W, y: p0.y }]);
      break;
    case 'hray':
      segments.push([p0, { x: f.W, y: p0.y }]);
      break;
    case 'vline':
      segments.push([{ x: p0.x, y: 0 }, { x: p0.x, y: f.B }]);
      break;
    case 'text':
    case 'arrowup':
    case 'arrowdown':
      segments.push(
        [{ x: p0.x - 10, y: p0.y - 10 }, { x: p0.x + 10, y: p0.y + 10 }],
        [{ x: p0.x - 10, y: p0.y + 10 }, { x: p0.x + 10, y: p0.y - 10 }],
      );
      break;
    case 'long':
    case 'short': {
      if (!p1 || !p2) break;
      const r = Math.max(p1.x, p2.x);
      for (const q of [p0, p1, p2]) segments.push([{ x: p0.x, y: q.y }, { x: r, y: q.y }]);
      segments.push([{ x: p0.x, y: p1.y }, { x: p0.x, y: p2.y }], [{ x: r, y: p1.y }, { x: r, y: p2.y }]);
      break;
    }
    case 'rect':
    case 'ellipse':
    case 'range':
    case 'daterange':
    case 'measure':
      if (p1) segments.push(...rectSides(p0, p1));
      break;
    default:
      if (p1) segments.push([p0, p1]);
      if (p1 && p2) segments.push([p1, p2]);
      if (d.kind === 'fib' || d.kind === 'fibext') for (const q of p) segments.push([q, { x: f.W, y: q.y }]);
  }
  return { segments, handles: p };
}

/** Distance to the nearest point of a segment; a zero-length segment measures to its start. */
export function segmentDistance(m: Pt, [a, b]: Segment): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len = dx * dx + dy * dy;
  const t = len === 0 ? 0 : Math.max(0, Math.min(1, ((m.x - a.x) * dx + (m.y - a.y) * dy) / len));
  return Math.hypot(m.x - (a.x + t * dx), m.y - (a.y + t * dy));
}

/** The topmost drawing (the one created last) with a segment within reach of the mouse. */
export function hitDrawing(drawings: readonly Drawing[], f: DrawingFrame, mx: number, my: number): Drawing | null {
  const m = { x: mx, y: my };
  for (let k = drawings.length - 1; k >= 0; k--) {
    const { segments } = drawingGeometry(drawings[k], f);
    if (segments.some((s) => segmentDistance(m, s) <= HIT_DISTANCE)) return drawings[k];
  }
  return null;
}
