// How each kind of drawing looks on the canvas, in plot pixels of the current frame. The price
// area is clipped by the chart; axis tags are drawn afterwards, unclipped.
import type { Drawing } from '../../core/types';
import { translate } from '../../core/i18n';
import type { DrawingFrame, DrawingState } from '../chart/drawing-layer';
import { formatAxisChange, formatAxisPrice } from '../chart/formats';
import { chartFont, chartTheme as th } from '../chart/theme';
import { toPixels, type Pt } from './geometry';
import { fibExtensionLevels, fibRetracementLevels, fibTimeZones } from './tools';
import { plannedOutcome } from './planner';

const DIM_55 = 'rgba(201,180,143,0.55)';
const DIM_50 = 'rgba(201,180,143,0.5)';
const TAG_H = 18;

function line(ctx: CanvasRenderingContext2D, a: Pt, b: Pt): void {
  ctx.beginPath();
  ctx.moveTo(a.x, a.y);
  ctx.lineTo(b.x, b.y);
  ctx.stroke();
}

/** Where the line from a through b leaves the plot on b's side (x 0 or W); null when vertical. */
function edgePoint(a: Pt, b: Pt, W: number): Pt | null {
  if (a.x === b.x) return null;
  const x = b.x >= a.x ? W : 0;
  return { x, y: a.y + ((b.y - a.y) / (b.x - a.x)) * (x - a.x) };
}

function fillWithAlpha(ctx: CanvasRenderingContext2D, color: string, alpha: number, path: () => void): void {
  ctx.save();
  ctx.globalAlpha = alpha;
  ctx.fillStyle = color;
  ctx.beginPath();
  path();
  ctx.fill();
  ctx.restore();
}

/** A text in a box 18 px high and 10 px wider than the text, the text 5 px in; x is the box's left edge. */
export function labelBox(ctx: CanvasRenderingContext2D, text: string, x: number, y: number, fg: string, bg: string): number {
  const w = ctx.measureText(text).width + 10;
  ctx.fillStyle = bg;
  ctx.fillRect(x, y - TAG_H / 2, w, TAG_H);
  ctx.fillStyle = fg;
  ctx.textAlign = 'left';
  ctx.fillText(text, x + 5, y);
  return w;
}

function plainText(ctx: CanvasRenderingContext2D, text: string, x: number, y: number, color: string, align: CanvasTextAlign = 'left'): void {
  ctx.fillStyle = color;
  ctx.textAlign = align;
  ctx.fillText(text, x, y);
}

const rgba = (rgb: string, a: number) => `rgba(${rgb},${a})`;

export function renderDrawing(ctx: CanvasRenderingContext2D, d: Drawing, f: DrawingFrame, state: DrawingState): void {
  const p = toPixels(d.points, f);
  if (p.length === 0) return;
  const color = state.selected ? th.selection : th.gold;
  ctx.save();
  ctx.font = chartFont;
  ctx.textBaseline = 'middle';
  ctx.strokeStyle = color;
  ctx.fillStyle = color;
  ctx.lineWidth = state.selected ? 1.6 : 1.2;
  const dash = (pattern: number[]) => ctx.setLineDash(state.preview ? [3, 3] : pattern);
  dash([]);
  const { W, B } = f;
  const [p0, p1, p2] = p;
  switch (d.kind) {
    case 'trend':
      if (p1) line(ctx, p0, p1);
      break;
    case 'ray':
    case 'extended': {
      if (!p1) break;
      if (p0.x === p1.x) {
        line(ctx, { x: p0.x, y: 0 }, { x: p0.x, y: B });
        break;
      }
      const end = edgePoint(p0, p1, W)!;
      const start = d.kind === 'extended' ? edgePoint(p1, p0, W)! : p0;
      line(ctx, start, end);
      break;
    }
    case 'hline':
      dash([6, 4]);
      line(ctx, { x: 0, y: p0.y }, { x: W, y: p0.y });
      break;
    case 'hray':
      line(ctx, p0, { x: W, y: p0.y });
      break;
    case 'vline':
      dash([6, 4]);
      line(ctx, { x: p0.x, y: 0 }, { x: p0.x, y: B });
      break;
    case 'channel': {
      if (!p1) break;
      line(ctx, p0, p1);
      if (!p2) break;
      const slope = (p1.y - p0.y) / (p1.x - p0.x || 1);
      const off = p2.y - (p0.y + slope * (p2.x - p0.x));
      const q0 = { x: p0.x, y: p0.y + off };
      const q1 = { x: p1.x, y: p1.y + off };
      line(ctx, q0, q1);
      fillWithAlpha(ctx, color, 0.07, () => {
        ctx.moveTo(p0.x, p0.y);
        ctx.lineTo(p1.x, p1.y);
        ctx.lineTo(q1.x, q1.y);
        ctx.lineTo(q0.x, q0.y);
        ctx.closePath();
      });
      dash([3, 4]);
      line(ctx, { x: p0.x, y: p0.y + off / 2 }, { x: p1.x, y: p1.y + off / 2 });
      break;
    }
    case 'pitchfork': {
      if (!p1) break;
      line(ctx, p0, p1);
      if (!p2) break;
      line(ctx, p1, p2);
      const mid = { x: (p1.x + p2.x) / 2, y: (p1.y + p2.y) / 2 };
      const end = edgePoint(p0, mid, W);
      if (!end) {
        line(ctx, { x: p0.x, y: 0 }, { x: p0.x, y: B });
        break;
      }
      line(ctx, p0, end);
      const slope = (mid.y - p0.y) / (mid.x - p0.x);
      for (const q of [p1, p2]) line(ctx, q, { x: W, y: q.y + slope * (W - q.x) });
      break;
    }
    case 'rect':
    case 'ellipse': {
      if (!p1) break;
      const x = Math.min(p0.x, p1.x);
      const y = Math.min(p0.y, p1.y);
      const w = Math.abs(p1.x - p0.x);
      const h = Math.abs(p1.y - p0.y);
      const shape = () => {
        if (d.kind === 'rect') ctx.rect(x, y, w, h);
        else ctx.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, Math.PI * 2);
      };
      fillWithAlpha(ctx, color, 0.08, shape);
      ctx.beginPath();
      shape();
      ctx.stroke();
      break;
    }
    case 'fib':
      if (p1) renderRetracement(ctx, d, f, p0, p1, color, state.preview);
      break;
    case 'fibext': {
      if (!p1) break;
      line(ctx, p0, p1);
      if (!p2) break;
      line(ctx, p1, p2);
      const [a, b, c] = d.points;
      for (const r of fibExtensionLevels) {
        const price = c.p + (b.p - a.p) * r;
        const y = Math.floor(f.y(price)) + 0.5;
        const strong = r === 1 || r === 1.618;
        ctx.strokeStyle = strong ? color : DIM_50;
        line(ctx, { x: p2.x, y }, { x: W, y });
        plainText(ctx, `${r.toFixed(3)}  ${formatAxisPrice(price)}`, p2.x + 6, y - 7, strong ? color : DIM_50);
      }
      break;
    }
    case 'fibtime': {
      if (!p1) break;
      const step = p1.x - p0.x;
      for (const n of fibTimeZones) {
        const x = p0.x + n * step;
        if (x < 0 || x > W) continue;
        const c = n <= 1 ? color : DIM_50;
        ctx.strokeStyle = c;
        line(ctx, { x, y: 0 }, { x, y: B });
        plainText(ctx, String(n), x + 4, B - 12, c);
      }
      break;
    }
    case 'range':
    case 'daterange':
    case 'measure':
      if (p1) renderSpan(ctx, d, f, p0, p1);
      break;
    case 'long':
    case 'short':
      if (p1 && p2) renderPlanner(ctx, d, f, p0, p1, p2, color);
      break;
    case 'text': {
      ctx.font = chartFont.replace(/\d+(\.\d+)?px/, '12px');
      labelBox(ctx, d.text ?? '', p0.x - 5, p0.y, color, 'rgba(24,24,26,0.9)');
      break;
    }
    case 'arrowup':
    case 'arrowdown': {
      const dir = d.kind === 'arrowup' ? 1 : -1;
      ctx.fillStyle = d.kind === 'arrowup' ? th.up : th.down;
      ctx.beginPath();
      ctx.moveTo(p0.x, p0.y);
      ctx.lineTo(p0.x + 8, p0.y + dir * 12.8);
      ctx.lineTo(p0.x - 8, p0.y + dir * 12.8);
      ctx.closePath();
      ctx.fill();
      break;
    }
    default:
      if (p1) line(ctx, p0, p1);
  }
  if (state.selected) {
    ctx.setLineDash([]);
    ctx.lineWidth = 1;
    ctx.strokeStyle = th.selection;
    ctx.fillStyle = f.bg;
    for (const q of p) {
      ctx.fillRect(q.x - 4, q.y - 4, 8, 8);
      ctx.strokeRect(q.x - 3.5, q.y - 3.5, 7, 7);
    }
  }
  ctx.restore();
}

function renderRetracement(ctx: CanvasRenderingContext2D, d: Drawing, f: DrawingFrame, p0: Pt, p1: Pt, color: string, preview: boolean): void {
  const a = d.points[0].p;
  const b = d.points[1].p;
  const left = Math.min(p0.x, p1.x);
  const ys = fibRetracementLevels.map((r) => Math.floor(f.y(b + (a - b) * r)) + 0.5);
  ys.forEach((y, k) => {
    if (k === 0) return;
    fillWithAlpha(ctx, color, k % 2 === 1 ? 0.07 : 0.035, () => ctx.rect(left, Math.min(y, ys[k - 1]), f.W - left, Math.abs(y - ys[k - 1])));
  });
  fibRetracementLevels.forEach((r, k) => {
    const strong = r === 0.5 || r === 0.618;
    ctx.strokeStyle = strong ? color : DIM_55;
    line(ctx, { x: left, y: ys[k] }, { x: f.W, y: ys[k] });
    plainText(ctx, `${(r * 100).toFixed(1)} %  ${formatAxisPrice(b + (a - b) * r)}`, left + 6, ys[k] - 7, strong ? color : DIM_55);
  });
  ctx.setLineDash([3, 3]);
  ctx.strokeStyle = 'rgba(201,180,143,0.4)';
  line(ctx, p0, p1);
  if (!preview) ctx.setLineDash([]);
}

function renderSpan(ctx: CanvasRenderingContext2D, d: Drawing, f: DrawingFrame, p0: Pt, p1: Pt): void {
  const a = d.points[0].p;
  const b = d.points[1].p;
  const rising = b >= a;
  const rgb = d.kind === 'daterange' ? '143,163,191' : rising ? '157,184,159' : '196,135,122';
  const x = Math.min(p0.x, p1.x);
  const w = Math.abs(p1.x - p0.x);
  const top = d.kind === 'daterange' ? 0 : Math.min(p0.y, p1.y);
  const h = d.kind === 'daterange' ? f.B : Math.abs(p1.y - p0.y);
  const midX = (p0.x + p1.x) / 2;
  const midY = (p0.y + p1.y) / 2;
  fillWithAlpha(ctx, `rgb(${rgb})`, 0.12, () => ctx.rect(x, top, w, h));
  ctx.strokeStyle = rgba(rgb, 0.8);
  ctx.strokeRect(x, top, w, h);
  if (d.kind !== 'daterange') line(ctx, { x: midX, y: p0.y }, { x: midX, y: p1.y });
  if (d.kind !== 'range') line(ctx, { x: p0.x, y: midY }, { x: p1.x, y: midY });
  const parts: string[] = [];
  if (d.kind !== 'daterange') parts.push(`${b < a ? '−' : '+'}${formatAxisPrice(Math.abs(b - a))} (${formatAxisChange(b / a - 1)})`);
  if (d.kind !== 'range') {
    const bars = Math.abs(Math.round(f.timeToIndex(d.points[1].t) - f.timeToIndex(d.points[0].t)));
    let text = `${bars} ${translate('Kerzen')}`;
    if (!f.intraday) text += `, ${Math.abs(Math.round((d.points[1].t - d.points[0].t) / 86_400_000))} ${translate('Tage')}`;
    parts.push(text);
  }
  const label = parts.join(' · ');
  const y = rising ? Math.min(p0.y, p1.y) - 14 : Math.max(p0.y, p1.y) + 14;
  const width = ctx.measureText(label).width + 10;
  labelBox(ctx, label, midX - width / 2, y, th.text, 'rgba(24,24,26,0.92)');
}

function renderPlanner(ctx: CanvasRenderingContext2D, d: Drawing, f: DrawingFrame, p0: Pt, p1: Pt, p2: Pt, color: string): void {
  const long = d.kind === 'long';
  const [e, g, s] = d.points.map((q) => q.p);
  const right = Math.max(p1.x, p2.x, p0.x + 40);
  ctx.fillStyle = 'rgba(157,184,159,0.16)';
  ctx.fillRect(p0.x, Math.min(p0.y, p1.y), right - p0.x, Math.abs(p1.y - p0.y));
  ctx.fillStyle = 'rgba(196,135,122,0.16)';
  ctx.fillRect(p0.x, Math.min(p0.y, p2.y), right - p0.x, Math.abs(p2.y - p0.y));
  ctx.strokeStyle = color;
  line(ctx, p0, { x: right, y: p0.y });
  const lx = p0.x + 4;
  plainText(ctx, `${translate('Ziel')} ${formatAxisPrice(g)} · ${formatAxisChange(g / e - 1)}`, lx, p1.y + (g > e ? -12 : 12), th.up);
  plainText(ctx, `${translate('Stop')} ${formatAxisPrice(s)} · ${formatAxisChange(s / e - 1)}`, lx, p2.y + (s > e ? -12 : 12), th.down);
  const ratio = Math.abs(g - e) / (Math.abs(e - s) || 1);
  plainText(
    ctx,
    `${long ? 'Long' : 'Short'} ${formatAxisPrice(e)} · ${translate('Chance/Risiko')} ${ratio.toFixed(2)}`,
    lx,
    p0.y + (long ? 12 : -12),
    th.text,
  );
  const outcome = plannedOutcome(d, f);
  if (!outcome) return;
  const text = `${translate(outcome.reached === 'target' ? 'Ziel erreicht' : 'Stop ausgelöst')} · ${formatAxisChange(outcome.change)}`;
  const fg = outcome.reached === 'target' ? th.up : th.down;
  const w = ctx.measureText(text).width + 10;
  if (right + 4 + w + 18 <= f.W) labelBox(ctx, text, right + 4, p0.y, fg, 'rgba(11,11,12,0.85)');
  else labelBox(ctx, text, right - 4 - w, p0.y + (long ? -14 : 14), fg, 'rgba(11,11,12,0.85)');
}

/** The price tag of a horizontal line or ray on the axis, when its price is inside the price area. */
export function renderAxisTag(ctx: CanvasRenderingContext2D, d: Drawing, f: DrawingFrame, state: DrawingState): void {
  if ((d.kind !== 'hline' && d.kind !== 'hray') || d.points.length === 0) return;
  const y = f.y(d.points[0].p);
  if (!(y >= 0 && y <= f.B)) return;
  ctx.save();
  ctx.font = chartFont;
  ctx.textBaseline = 'middle';
  labelBox(ctx, formatAxisPrice(d.points[0].p), f.W + 2, y, f.bg, state.selected ? th.selection : th.gold);
  ctx.restore();
}
