// Paints one frame of the price chart on a 2-D canvas context, in CSS pixels (the caller scales
// the context to the device pixel ratio). Knows nothing of the page around the canvas.
//
// Below one pixel per bar every series is reduced to what one pixel column can show (its first,
// lowest, highest and last value, or the low-high range of its bars), so a fully zoomed-out long
// history costs as much as the plot is wide, and looks the same.
import type { Drawing } from '../../core/types';
import { translate } from '../../core/i18n';
import type { DrawingFrame, DrawingLayer } from './drawing-layer';
import { formatAxisChange, formatAxisCompact, formatAxisPrice, formatBarTime, localDayKey } from './formats';
import type { Frame, PaneScale, Prepared } from './model';
import { chartFont, chartTheme as th, layout } from './theme';
import { niceTicks } from './ticks';
import { bucketColumn, bucketSize, candleBuckets, lineBuckets, rangeMinMax } from './lod';
import type { PriceLevel } from './types';

export interface Pointer {
  readonly x: number;
  readonly y: number;
}

export interface DrawingsOnFrame {
  readonly layer: DrawingLayer;
  readonly drawings: readonly Drawing[];
  readonly selectedId: string | null;
  /** The drawing under way (pending points plus the mouse point), if any. */
  readonly preview: Drawing | null;
  readonly frame: DrawingFrame;
}

export interface PaintOptions {
  readonly dpr: number;
  readonly pointer: Pointer | null;
  readonly levels: readonly PriceLevel[];
  readonly mainLabel?: string;
  readonly drawings?: DrawingsOnFrame | null;
}

const VOL_UP = 'rgba(157,184,159,0.22)';
const VOL_DOWN = 'rgba(196,135,122,0.22)';
const TAG_W = 70;
const TAG_H = 18;

/** Index of the bar under the pointer, clamped to the drawn bars; the last bar without pointer. */
export function hoverIndex(f: Frame, count: number, pointer: Pointer | null): number {
  if (!pointer || pointer.x >= f.W) return Math.max(0, count - 1);
  const i = Math.round(pointer.x / f.bw + f.start - 0.5);
  return Math.min(Math.max(i, f.i0), Math.max(f.i0, f.i1));
}

export function paintChart(ctx: CanvasRenderingContext2D, p: Prepared, f: Frame, o: PaintOptions): void {
  paintScene(ctx, p, f, o);
  paintPointer(ctx, p, f, o);
}

function pixelHelpers(dpr: number) {
  const snap = (v: number) => Math.round(v * dpr) / dpr;
  // A line 1 CSS pixel wide is sharp when it covers whole device pixels.
  const crisp = (v: number) => snap(v) + (Math.round(dpr) % 2 ? 0.5 / dpr : 0);
  return { snap, crisp };
}

/**
 * Everything that does not follow the mouse: grid, series, indicators, levels, markers, drawings,
 * last price and panes. The component keeps it as an image and paints only the pointer part over
 * it while the mouse moves.
 */
export function paintScene(ctx: CanvasRenderingContext2D, p: Prepared, f: Frame, o: PaintOptions): void {
  const { W, B } = f;
  const dpr = o.dpr;
  const { snap, crisp } = pixelHelpers(dpr);
  ctx.font = chartFont;
  ctx.textBaseline = 'middle';
  ctx.lineJoin = 'round';

  // 1. Background.
  ctx.fillStyle = th.bg;
  ctx.fillRect(0, 0, f.width, f.canvasHeight);

  const lastIdx = p.count - 1;
  const lastClose = p.raw.c[lastIdx];
  const lastValue = f.compareMode ? p.display.c[lastIdx] / f.base - 1 : lastClose;
  const lastY = f.y(lastValue);

  // 2. Price grid.
  const ticks = f.log ? niceTicks(Math.exp(f.lo), Math.exp(f.hi), 6) : niceTicks(f.lo, f.hi, 6);
  ctx.fillStyle = th.grid;
  for (const t of ticks) {
    const y = f.y(t);
    if (y < 24 || y > B - 4) continue;
    ctx.fillRect(0, snap(y - 0.5), W, 1);
  }
  ctx.fillStyle = th.axis;
  ctx.textAlign = 'left';
  for (const t of ticks) {
    const y = f.y(t);
    if (y < 24 || y > B - 4) continue;
    if (Math.abs(y - lastY) < 14) continue;
    ctx.fillText(f.compareMode ? formatAxisChange(t) : formatAxisPrice(t), W + 10, y);
  }

  // 3. Time grid.
  const step = Math.max(1, Math.ceil(96 / f.bw));
  const timeMid = f.timeAxisTop + layout.timeAxisHeight / 2;
  ctx.textAlign = 'center';
  let prevDay: number | null = null;
  for (let i = Math.ceil(f.i0 / step) * step; i <= f.i1; i += step) {
    const x = f.x(i);
    ctx.fillStyle = th.grid;
    ctx.fillRect(snap(x - 0.5), 0, 1, f.timeAxisTop);
    const t = p.raw.t[i];
    let showDate = false;
    if (p.intraday) {
      const day = localDayKey(t);
      showDate = prevDay !== null && day !== prevDay;
      prevDay = day;
    }
    ctx.fillStyle = th.axis;
    ctx.fillText(formatBarTime(t, p.interval, false, showDate), x, timeMid);
  }

  // 4 to 11 are clipped to the price area.
  ctx.save();
  ctx.beginPath();
  ctx.rect(0, 0, W, B);
  ctx.clip();
  if (!f.compareMode) for (const b of p.bands) paintBand(ctx, f, b.upper, b.lower, b.color);
  if (p.volume) paintVolume(ctx, p, f, snap);
  paintPrices(ctx, p, f, snap, crisp);
  if (f.compareMode) {
    p.compare.forEach((s, j) => {
      const cb = f.cBase[j];
      if (!Number.isFinite(cb) || cb === 0) return;
      ctx.strokeStyle = s.color;
      ctx.lineWidth = 1.4;
      ctx.setLineDash([]);
      strokeSeries(ctx, f, s.values, f.i0, f.i1, (v) => f.y(v / cb - 1));
    });
  } else {
    for (const ov of p.overlays) {
      if (ov.dots) {
        ctx.fillStyle = ov.color;
        const r = Math.max(1.2, Math.min(2.2, 0.25 * f.bw));
        dotSeries(ctx, f, ov.s, r);
      } else {
        ctx.strokeStyle = ov.color;
        ctx.lineWidth = ov.width;
        ctx.setLineDash(ov.dash ? [4, 4] : []);
        strokeSeries(ctx, f, ov.s, f.i0, f.i1, f.y);
      }
    }
    ctx.setLineDash([]);
  }
  paintLevels(ctx, f, o.levels, crisp);
  paintMarkers(ctx, p, f);
  const dr = f.compareMode ? null : o.drawings;
  if (dr) {
    for (const d of dr.drawings) {
      dr.layer.render(ctx, d, dr.frame, { selected: d.id === dr.selectedId, preview: false });
    }
    if (dr.preview) dr.layer.render(ctx, dr.preview, dr.frame, { selected: false, preview: true });
  }
  ctx.restore();

  // 12. Price tags of horizontal drawings.
  if (dr && dr.layer.axisTag) {
    for (const d of dr.drawings) dr.layer.axisTag(ctx, d, dr.frame, { selected: d.id === dr.selectedId, preview: false });
  }

  // 13. Last price.
  if (p.count > 0 && Number.isFinite(lastY)) {
    ctx.strokeStyle = 'rgba(201,180,143,0.5)';
    ctx.lineWidth = 1;
    ctx.setLineDash([2, 3]);
    ctx.beginPath();
    const ly = crisp(lastY);
    ctx.moveTo(0, ly);
    ctx.lineTo(W, ly);
    ctx.stroke();
    ctx.setLineDash([]);
    const text = f.compareMode ? formatAxisChange(lastValue) : formatAxisPrice(lastClose);
    axisTag(ctx, W, lastY, text, th.gold, th.bg, snap);
  }

  // 14. Panes (their headers follow the mouse).
  p.panes.forEach((pp, k) => paintPane(ctx, f, pp, f.panes[k], snap, crisp));
}

/** Pane headers, crosshair with its tags, and the legend, for the bar under the mouse. */
export function paintPointer(ctx: CanvasRenderingContext2D, p: Prepared, f: Frame, o: PaintOptions): void {
  const { W, B } = f;
  const { snap, crisp } = pixelHelpers(o.dpr);
  ctx.font = chartFont;
  ctx.textBaseline = 'middle';
  const timeMid = f.timeAxisTop + layout.timeAxisHeight / 2;
  const hover = hoverIndex(f, p.count, o.pointer);
  p.panes.forEach((pp, k) => paintPaneHeader(ctx, p, pp, f.panes[k].top, hover));

  // 15. Crosshair.
  const ptr = o.pointer;
  if (ptr && ptr.x < W && ptr.y >= 0 && ptr.y < f.canvasHeight) {
    const x = f.x(hover);
    ctx.strokeStyle = 'rgba(236,235,231,0.25)';
    ctx.lineWidth = 1;
    ctx.setLineDash([4, 4]);
    ctx.beginPath();
    const cx = crisp(x);
    ctx.moveTo(cx, 0);
    ctx.lineTo(cx, f.timeAxisTop);
    if (ptr.y < B) {
      const cy = crisp(ptr.y);
      ctx.moveTo(0, cy);
      ctx.lineTo(W, cy);
    }
    ctx.stroke();
    ctx.setLineDash([]);
    if (ptr.y < B) {
      const v = f.valueAt(ptr.y);
      axisTag(ctx, W, ptr.y, f.compareMode ? formatAxisChange(v) : formatAxisPrice(v), '#2a2a2c', th.text, snap);
    }
    const label = formatBarTime(p.raw.t[hover], p.interval, true);
    ctx.font = chartFont;
    const tw = ctx.measureText(label).width + 12;
    ctx.fillStyle = '#2a2a2c';
    ctx.fillRect(snap(x - tw / 2), f.timeAxisTop + 3, snap(tw), TAG_H);
    ctx.fillStyle = th.text;
    ctx.textAlign = 'center';
    ctx.fillText(label, x, timeMid);
  }

  // 16. Legend.
  paintLegend(ctx, p, f, hover, o.mainLabel);
}

/** Device pixels per CSS pixel, as whole strokes: 1 on ordinary screens, 2 on high-density ones. */
function hairlines(ctx: CanvasRenderingContext2D): number {
  const a = typeof ctx.getTransform === 'function' ? ctx.getTransform().a : 1;
  return Math.max(1, Math.round(a));
}

/**
 * A vertical line one CSS pixel wide centred at x, as n strokes one device pixel wide each:
 * the rasteriser's fastest case (a wider stroke costs many times as much).
 */
function vline(path: Path2D, x: number, top: number, bottom: number, n: number): void {
  for (let j = 0; j < n; j++) {
    const xx = x - 0.5 + (j + 0.5) / n;
    path.moveTo(xx, top);
    path.lineTo(xx, bottom);
  }
}

function strokeLines(ctx: CanvasRenderingContext2D, path: Path2D, color: string, n: number): void {
  ctx.lineWidth = 1 / n;
  ctx.strokeStyle = color;
  ctx.stroke(path);
}

function axisTag(
  ctx: CanvasRenderingContext2D,
  W: number,
  y: number,
  text: string,
  bg: string,
  fg: string,
  snap: (v: number) => number,
): void {
  ctx.fillStyle = bg;
  ctx.fillRect(snap(W + 2), snap(y - TAG_H / 2), TAG_W, TAG_H);
  ctx.fillStyle = fg;
  ctx.textAlign = 'left';
  ctx.fillText(text, W + 8, y);
}

/**
 * A line through a series, broken at missing values. Below one pixel per bar the line is, in each
 * pixel column, a vertical stroke from its lowest to its highest point (the segment arriving from
 * the previous column included): the same pixels, without stroking thousands of zigzags.
 */
export function strokeSeries(
  ctx: CanvasRenderingContext2D,
  f: Frame,
  s: Float64Array,
  i0: number,
  i1: number,
  y: (v: number) => number,
): void {
  const start = f.start;
  const bw = f.bw;
  if (bw >= 1) {
    ctx.beginPath();
    let pen = false;
    for (let i = i0; i <= i1; i++) {
      const v = s[i];
      if (v !== v) {
        pen = false;
        continue;
      }
      const x = (i - start + 0.5) * bw;
      if (pen) ctx.lineTo(x, y(v));
      else ctx.moveTo(x, y(v));
      pen = true;
    }
    ctx.stroke();
    return;
  }
  // Vertical strokes one pixel wide, lengthened by the rest of the line width.
  const extra = Math.max(0, ctx.lineWidth - 1) / 2;
  const n = hairlines(ctx);
  const path = new Path2D();
  let col = NaN;
  let lo = Infinity;
  let hi = -Infinity;
  let last = NaN;
  const flush = () => {
    if (col !== col || lo > hi) return;
    const ya = y(hi);
    const yb = y(lo);
    vline(path, col + 0.5, Math.min(ya, yb) - extra - 0.5, Math.max(ya, yb) + extra + 0.5, n);
  };
  const breakLine = () => {
    flush();
    col = NaN;
    lo = Infinity;
    hi = -Infinity;
    last = NaN;
  };
  const size = bucketSize(bw);
  if (size > 0) {
    const b = lineBuckets(s, size);
    const k1 = Math.floor(i1 / size);
    for (let k = Math.floor(i0 / size); k <= k1; k++) {
      const first = b.first[k];
      if (first !== first) {
        breakLine();
        continue;
      }
      if (b.openStart[k]) breakLine();
      const c = bucketColumn(k, size, i0, i1, start, bw);
      if (c !== col) {
        flush();
        col = c;
        lo = hi = last === last ? last : first;
      }
      if (b.lo[k] < lo) lo = b.lo[k];
      if (b.hi[k] > hi) hi = b.hi[k];
      last = b.last[k];
      if (b.openEnd[k]) breakLine();
    }
    flush();
    ctx.lineWidth = 1 / n;
    ctx.stroke(path);
    return;
  }
  for (let i = i0; i <= i1; i++) {
    const v = s[i];
    if (v !== v) {
      breakLine();
      continue;
    }
    const c = Math.floor((i - start + 0.5) * bw);
    if (c !== col) {
      flush();
      col = c;
      // The segment from the previous column's last point belongs to this column.
      lo = hi = last === last ? last : v;
    }
    if (v < lo) lo = v;
    if (v > hi) hi = v;
    last = v;
  }
  flush();
  ctx.lineWidth = 1 / n;
  ctx.stroke(path);
}

function dotSeries(ctx: CanvasRenderingContext2D, f: Frame, s: Float64Array, r: number): void {
  ctx.beginPath();
  let lastCol = NaN;
  for (let i = f.i0; i <= f.i1; i++) {
    const v = s[i];
    if (v !== v) continue;
    const x = f.x(i);
    // Dots that would land in the same pixel column at the same height add nothing.
    if (f.bw < 1) {
      const c = Math.floor(x);
      if (c === lastCol && i < f.i1) continue;
      lastCol = c;
    }
    const yy = f.y(v);
    ctx.moveTo(x + r, yy);
    ctx.arc(x, yy, r, 0, Math.PI * 2);
  }
  ctx.fill();
}

function paintBand(ctx: CanvasRenderingContext2D, f: Frame, upper: Float64Array, lower: Float64Array, color: string): void {
  ctx.fillStyle = color;
  const thin = f.bw < 1;
  let runStart = -1;
  const xs: number[] = [];
  const ups: number[] = [];
  const los: number[] = [];
  const fillRun = () => {
    if (xs.length > 1) {
      ctx.beginPath();
      ctx.moveTo(xs[0], ups[0]);
      for (let k = 1; k < xs.length; k++) ctx.lineTo(xs[k], ups[k]);
      for (let k = xs.length - 1; k >= 0; k--) ctx.lineTo(xs[k], los[k]);
      ctx.closePath();
      ctx.fill();
    }
    xs.length = 0;
    ups.length = 0;
    los.length = 0;
    runStart = -1;
  };
  let col = NaN;
  for (let i = f.i0; i <= f.i1; i++) {
    const u = upper[i];
    const l = lower[i];
    if (u !== u || l !== l) {
      fillRun();
      continue;
    }
    if (runStart < 0) runStart = i;
    const x = f.x(i);
    const yu = f.y(u);
    const yl = f.y(l);
    if (thin) {
      const c = Math.floor(x);
      if (c === col && xs.length > 0) {
        const k = xs.length - 1;
        if (yu < ups[k]) ups[k] = yu;
        if (yl > los[k]) los[k] = yl;
        continue;
      }
      col = c;
    }
    xs.push(x);
    ups.push(yu);
    los.push(yl);
  }
  fillRun();
}

const volumeSplit = new WeakMap<Float64Array, { up: Float64Array; down: Float64Array }>();

/** Volume of the rising and of the falling bars as two series (0 for the other side). */
function volumeBySide(p: Prepared): { up: Float64Array; down: Float64Array } {
  const { o, c, v } = p.raw;
  let split = volumeSplit.get(v);
  if (!split) {
    const up = new Float64Array(v.length);
    const down = new Float64Array(v.length);
    for (let i = 0; i < v.length; i++) {
      if (c[i] >= o[i]) up[i] = v[i];
      else down[i] = v[i];
    }
    split = { up, down };
    volumeSplit.set(v, split);
  }
  return split;
}

function paintVolume(ctx: CanvasRenderingContext2D, p: Prepared, f: Frame, snap: (v: number) => number): void {
  const { o, c, v } = p.raw;
  const range = { min: Infinity, max: 0 };
  if (f.i0 <= f.i1) rangeMinMax(v, f.i0, f.i1, range);
  const maxV = range.max;
  if (!(maxV > 0)) return;
  const k = (0.18 * f.B) / maxV;
  const B = f.B;
  if (f.bw >= 1) {
    // Separate rectangles are far cheaper to fill than one path of rectangles.
    const w = Math.max(1, 0.7 * f.bw);
    for (const rising of [true, false]) {
      ctx.fillStyle = rising ? VOL_UP : VOL_DOWN;
      for (let i = f.i0; i <= f.i1; i++) {
        const vol = v[i];
        if (!(vol > 0) || c[i] >= o[i] !== rising) continue;
        const x = f.x(i);
        const left = snap(x - w / 2);
        const top = snap(B - vol * k);
        ctx.fillRect(left, top, Math.max(snap(x + w / 2) - left, 1), B - top);
      }
    }
    return;
  }
  // One column per pixel: the column's highest volume, coloured like that bar.
  const n = hairlines(ctx);
  const up = new Path2D();
  const down = new Path2D();
  let col = NaN;
  let bestUp = 0;
  let bestDown = 0;
  const emit = () => {
    if (col !== col) return;
    const best = Math.max(bestUp, bestDown);
    if (best > 0) {
      vline(bestUp >= bestDown ? up : down, col + 0.5, Math.min(B - 1, snap(B - best * k)), B, n);
    }
    bestUp = bestDown = 0;
  };
  const size = bucketSize(f.bw);
  if (size > 0) {
    const split = volumeBySide(p);
    const ub = lineBuckets(split.up, size);
    const db = lineBuckets(split.down, size);
    const k1 = Math.floor(f.i1 / size);
    for (let kk = Math.floor(f.i0 / size); kk <= k1; kk++) {
      const cc = bucketColumn(kk, size, f.i0, f.i1, f.start, f.bw);
      if (cc !== col) {
        emit();
        col = cc;
      }
      if (ub.hi[kk] > bestUp) bestUp = ub.hi[kk];
      if (db.hi[kk] > bestDown) bestDown = db.hi[kk];
    }
  } else {
    for (let i = f.i0; i <= f.i1; i++) {
      const vol = v[i];
      if (!(vol > 0)) continue;
      const cc = Math.floor((i - f.start + 0.5) * f.bw);
      if (cc !== col) {
        emit();
        col = cc;
      }
      if (c[i] >= o[i]) {
        if (vol > bestUp) bestUp = vol;
      } else if (vol > bestDown) bestDown = vol;
    }
  }
  emit();
  strokeLines(ctx, up, VOL_UP, n);
  strokeLines(ctx, down, VOL_DOWN, n);
}

function paintPrices(
  ctx: CanvasRenderingContext2D,
  p: Prepared,
  f: Frame,
  snap: (v: number) => number,
  crisp: (v: number) => number,
): void {
  const d = p.display;
  if (f.compareMode || p.mode === 'line' || p.mode === 'area') {
    const base = f.base;
    const y = f.compareMode ? (v: number) => f.y(v / base - 1) : f.y;
    if (!f.compareMode || p.mode === 'area') {
      // Under the line a gradient from the top of the canvas to the bottom of the price area.
      const fillPath = new Path2D();
      let first = NaN;
      let lastX = NaN;
      forEachLinePoint(f, d.c, (x, v) => {
        if (first !== first) {
          first = x;
          fillPath.moveTo(x, y(v));
        } else fillPath.lineTo(x, y(v));
        lastX = x;
      });
      if (first === first) {
        fillPath.lineTo(lastX, f.B);
        fillPath.lineTo(first, f.B);
        fillPath.closePath();
        const g = ctx.createLinearGradient(0, 0, 0, f.B);
        g.addColorStop(0, p.mode === 'area' ? 'rgba(201,180,143,0.3)' : 'rgba(201,180,143,0.16)');
        g.addColorStop(1, 'rgba(201,180,143,0)');
        ctx.fillStyle = g;
        ctx.fill(fillPath);
      }
    }
    ctx.strokeStyle = th.gold;
    ctx.lineWidth = 1.6;
    ctx.setLineDash([]);
    strokeSeries(ctx, f, d.c, f.i0, f.i1, y);
    return;
  }
  const { o, h, l, c } = d;
  // Wicks (and sub-pixel columns) as vertical strokes one pixel wide, bodies as rectangles:
  // both far cheaper to rasterise than one path of rectangles.
  const n = hairlines(ctx);
  const upWicks = new Path2D();
  const downWicks = new Path2D();
  const strokeWicks = () => {
    strokeLines(ctx, upWicks, th.up, n);
    strokeLines(ctx, downWicks, th.down, n);
  };
  if (f.bw < 1) {
    // One low-high column per pixel in each colour.
    let col = NaN;
    let uLo = Infinity;
    let uHi = -Infinity;
    let dLo = Infinity;
    let dHi = -Infinity;
    const span = (path: Path2D, lo: number, hi: number) => {
      const top = snap(f.y(hi));
      vline(path, col + 0.5, top, Math.max(top + 1, snap(f.y(lo))), n);
    };
    const emit = () => {
      if (col !== col) return;
      if (uHi >= uLo) span(upWicks, uLo, uHi);
      if (dHi >= dLo) span(downWicks, dLo, dHi);
      uLo = dLo = Infinity;
      uHi = dHi = -Infinity;
    };
    const size = bucketSize(f.bw);
    if (size > 0) {
      const b = candleBuckets(o, h, l, c, size);
      const k1 = Math.floor(f.i1 / size);
      for (let k = Math.floor(f.i0 / size); k <= k1; k++) {
        const cc = bucketColumn(k, size, f.i0, f.i1, f.start, f.bw);
        if (cc !== col) {
          emit();
          col = cc;
        }
        if (b.upLo[k] < uLo) uLo = b.upLo[k];
        if (b.upHi[k] > uHi) uHi = b.upHi[k];
        if (b.downLo[k] < dLo) dLo = b.downLo[k];
        if (b.downHi[k] > dHi) dHi = b.downHi[k];
      }
    }
    for (let i = size > 0 ? f.i1 + 1 : f.i0; i <= f.i1; i++) {
      const cc = Math.floor((i - f.start + 0.5) * f.bw);
      if (cc !== col) {
        emit();
        col = cc;
      }
      if (c[i] >= o[i]) {
        if (l[i] < uLo) uLo = l[i];
        if (h[i] > uHi) uHi = h[i];
      } else {
        if (l[i] < dLo) dLo = l[i];
        if (h[i] > dHi) dHi = h[i];
      }
    }
    emit();
    strokeWicks();
    return;
  }
  const hollow = p.mode === 'hollow';
  const bar = p.mode === 'bar';
  const bodyW = Math.max(1, 0.68 * f.bw);
  const tick = Math.max(2, 0.35 * f.bw);
  for (let i = f.i0; i <= f.i1; i++) {
    const x = snap(f.x(i) - 0.5) + 0.5;
    const top = snap(f.y(h[i]));
    vline(c[i] >= o[i] ? upWicks : downWicks, x, top, Math.max(top + 1, snap(f.y(l[i]))), n);
  }
  if (!bar) strokeWicks();
  for (const rising of [true, false]) {
    ctx.fillStyle = rising ? th.up : th.down;
    for (let i = f.i0; i <= f.i1; i++) {
      if (c[i] >= o[i] !== rising) continue;
      const x = f.x(i);
      const yo = snap(f.y(o[i]));
      const yc = snap(f.y(c[i]));
      if (bar) {
        const wl = snap(x - 0.5);
        ctx.fillRect(snap(x - tick), yo - 0.5, wl - snap(x - tick), 1);
        ctx.fillRect(wl + 1, yc - 0.5, snap(x + tick) - wl - 1, 1);
        continue;
      }
      const left = snap(x - bodyW / 2);
      const w = Math.max(1, snap(x + bodyW / 2) - left);
      const bt = Math.min(yo, yc);
      const bh = Math.max(1, Math.abs(yo - yc));
      if (hollow && rising) {
        ctx.fillStyle = th.bg;
        ctx.fillRect(left, bt, w, bh);
        ctx.strokeStyle = th.up;
        ctx.lineWidth = 1;
        ctx.strokeRect(left + 0.5, bt + 0.5, Math.max(0, w - 1), Math.max(0, bh - 1));
        ctx.fillStyle = th.up;
      } else ctx.fillRect(left, bt, w, bh);
    }
  }
  if (bar) strokeWicks();
}

/** The points of a line through a series, reduced per pixel column below one pixel per bar. */
function forEachLinePoint(f: Frame, s: Float64Array, cb: (x: number, v: number) => void): void {
  if (f.bw >= 1) {
    for (let i = f.i0; i <= f.i1; i++) if (s[i] === s[i]) cb(f.x(i), s[i]);
    return;
  }
  const size = bucketSize(f.bw);
  if (size > 0) {
    // The fill's upper edge: the highest value of each pixel column.
    const b = lineBuckets(s, size);
    let col = NaN;
    let top = -Infinity;
    const k1 = Math.floor(f.i1 / size);
    for (let k = Math.floor(f.i0 / size); k <= k1; k++) {
      if (!(b.hi[k] === b.hi[k])) continue;
      const c = bucketColumn(k, size, f.i0, f.i1, f.start, f.bw);
      if (c !== col) {
        if (top > -Infinity) cb(col + 0.5, top);
        col = c;
        top = -Infinity;
      }
      if (b.hi[k] > top) top = b.hi[k];
    }
    if (top > -Infinity) cb(col + 0.5, top);
    return;
  }
  let col = NaN;
  let mn = -1;
  let mx = -1;
  for (let i = f.i0; i <= f.i1; i++) {
    if (s[i] !== s[i]) continue;
    const c = Math.floor((i - f.start + 0.5) * f.bw);
    if (c !== col) {
      if (mn >= 0) {
        cb(f.x(Math.min(mn, mx)), s[Math.min(mn, mx)]);
        if (mn !== mx) cb(f.x(Math.max(mn, mx)), s[Math.max(mn, mx)]);
      }
      col = c;
      mn = mx = i;
    } else {
      if (s[i] < s[mn]) mn = i;
      if (s[i] > s[mx]) mx = i;
    }
  }
  if (mn >= 0) {
    cb(f.x(Math.min(mn, mx)), s[Math.min(mn, mx)]);
    if (mn !== mx) cb(f.x(Math.max(mn, mx)), s[Math.max(mn, mx)]);
  }
}

function paintLevels(ctx: CanvasRenderingContext2D, f: Frame, levels: readonly PriceLevel[], crisp: (v: number) => number): void {
  if (levels.length === 0) return;
  ctx.lineWidth = 1;
  ctx.textAlign = 'right';
  for (const lv of levels) {
    const value = f.compareMode ? lv.price / f.base - 1 : lv.price;
    const y = f.y(value);
    if (!(y >= 0 && y <= f.B)) continue;
    ctx.strokeStyle = 'rgba(224,207,174,0.45)';
    ctx.setLineDash([1, 4]);
    ctx.beginPath();
    const yy = crisp(y);
    ctx.moveTo(0, yy);
    ctx.lineTo(f.W, yy);
    ctx.stroke();
    ctx.setLineDash([]);
    ctx.fillStyle = '#8f7f63';
    ctx.fillText(lv.label, f.W - 6, y - 8);
  }
}

function paintMarkers(ctx: CanvasRenderingContext2D, p: Prepared, f: Frame): void {
  if (p.markers.length === 0) return;
  const s = Math.max(3.5, Math.min(6, 0.5 * f.bw));
  const buys = new Path2D();
  const sells = new Path2D();
  const d = p.display;
  for (const m of p.markers) {
    const i = m.i;
    if (!(i >= f.i0 && i <= f.i1)) continue;
    const x = f.x(i);
    if (m.side === 'buy') {
      const tip = (f.compareMode ? f.y(d.c[i] / f.base - 1) : f.y(d.l[i])) + 6;
      buys.moveTo(x, tip);
      buys.lineTo(x + s, tip + 1.6 * s);
      buys.lineTo(x - s, tip + 1.6 * s);
      buys.closePath();
    } else {
      const tip = (f.compareMode ? f.y(d.c[i] / f.base - 1) : f.y(d.h[i])) - 6;
      sells.moveTo(x, tip);
      sells.lineTo(x + s, tip - 1.6 * s);
      sells.lineTo(x - s, tip - 1.6 * s);
      sells.closePath();
    }
  }
  ctx.fillStyle = th.up;
  ctx.fill(buys);
  ctx.fillStyle = th.down;
  ctx.fill(sells);
}

function paneValueText(v: number, big: boolean | undefined): string {
  return big ? formatAxisCompact(v) : formatAxisPrice(v);
}

function paintPaneHeader(ctx: CanvasRenderingContext2D, p: Prepared, pp: Prepared['panes'][number], top: number, hover: number): void {
  const pane = pp.pane;
  ctx.textAlign = 'left';
  ctx.fillStyle = th.axis;
  let x = 8;
  const ty = top + 10;
  ctx.fillText(pane.label, x, ty);
  x += ctx.measureText(pane.label).width + 10;
  pane.lines.forEach((line, k) => {
    const v = pp.lines[k][hover];
    const text = `${line.label ? `${line.label} ` : ''}${v === v && hover < p.count ? paneValueText(v, pane.big) : '–'}`;
    ctx.fillStyle = line.color;
    ctx.fillText(text, x, ty);
    x += ctx.measureText(text).width + 10;
  });
}

function paintPane(
  ctx: CanvasRenderingContext2D,
  f: Frame,
  pp: Prepared['panes'][number],
  sc: PaneScale,
  snap: (v: number) => number,
  crisp: (v: number) => number,
): void {
  const top = sc.top;
  const pane = pp.pane;
  ctx.fillStyle = '#1f1f21';
  ctx.fillRect(0, snap(top), f.width, 1);
  ctx.fillStyle = th.axis;
  ctx.textAlign = 'left';
  const axisValues =
    pane.levels.length > 0 ? pane.levels : [sc.lo + 0.2 * (sc.hi - sc.lo), sc.lo + 0.8 * (sc.hi - sc.lo)];
  for (const v of axisValues) ctx.fillText(paneValueText(v, pane.big), f.W + 10, sc.y(v));
  ctx.save();
  ctx.beginPath();
  ctx.rect(0, top, f.W, layout.paneHeight);
  ctx.clip();
  if (pane.levels.length > 0) {
    ctx.strokeStyle = 'rgba(143,141,136,0.4)';
    ctx.lineWidth = 1;
    ctx.setLineDash([3, 3]);
    ctx.beginPath();
    for (const v of pane.levels) {
      const y = crisp(sc.y(v));
      ctx.moveTo(0, y);
      ctx.lineTo(f.W, y);
    }
    ctx.stroke();
    ctx.setLineDash([]);
  }
  if (pp.hist) {
    const hs = pp.hist;
    const y0 = sc.y(0);
    if (f.bw >= 1) {
      const w = Math.max(1, 0.6 * f.bw);
      for (const positive of [true, false]) {
        ctx.fillStyle = positive ? 'rgba(157,184,159,0.5)' : 'rgba(196,135,122,0.5)';
        for (let i = f.i0; i <= f.i1; i++) {
          const v = hs[i];
          if (v !== v || v >= 0 !== positive) continue;
          const x = f.x(i);
          const yv = sc.y(v);
          const left = snap(x - w / 2);
          ctx.fillRect(left, Math.min(y0, yv), Math.max(1, snap(x + w / 2) - left), Math.abs(yv - y0));
        }
      }
    } else {
      const n = hairlines(ctx);
      const pos = new Path2D();
      const neg = new Path2D();
      let col = NaN;
      let hi = 0;
      let lo = 0;
      const emit = () => {
        if (col !== col) return;
        if (hi > 0) vline(pos, col + 0.5, sc.y(hi), y0, n);
        if (lo < 0) vline(neg, col + 0.5, y0, sc.y(lo), n);
        hi = lo = 0;
      };
      const size = bucketSize(f.bw);
      if (size > 0) {
        const b = lineBuckets(hs, size);
        const k1 = Math.floor(f.i1 / size);
        for (let k = Math.floor(f.i0 / size); k <= k1; k++) {
          const c = bucketColumn(k, size, f.i0, f.i1, f.start, f.bw);
          if (c !== col) {
            emit();
            col = c;
          }
          if (b.hi[k] > hi) hi = b.hi[k];
          if (b.lo[k] < lo) lo = b.lo[k];
        }
      }
      for (let i = size > 0 ? f.i1 + 1 : f.i0; i <= f.i1; i++) {
        const v = hs[i];
        if (v !== v) continue;
        const c = Math.floor((i - f.start + 0.5) * f.bw);
        if (c !== col) {
          emit();
          col = c;
        }
        if (v > hi) hi = v;
        if (v < lo) lo = v;
      }
      emit();
      strokeLines(ctx, pos, 'rgba(157,184,159,0.5)', n);
      strokeLines(ctx, neg, 'rgba(196,135,122,0.5)', n);
    }
  }
  ctx.lineWidth = 1.2;
  pane.lines.forEach((line, k) => {
    ctx.strokeStyle = line.color;
    strokeSeries(ctx, f, pp.lines[k], f.i0, f.i1, sc.y);
  });
  ctx.restore();
}

function paintLegend(ctx: CanvasRenderingContext2D, p: Prepared, f: Frame, i: number, mainLabel: string | undefined): void {
  if (p.count === 0) return;
  const y = 10;
  let x = 8;
  ctx.textAlign = 'left';
  const put = (text: string, color: string, gap = 4) => {
    ctx.fillStyle = color;
    ctx.fillText(text, x, y);
    x += ctx.measureText(text).width + gap;
  };
  const raw = p.raw;
  if (f.compareMode) {
    const entry = (name: string, color: string, value: string) => {
      ctx.fillStyle = color;
      ctx.fillRect(x, y - 1, 8, 2);
      x += 12;
      put(name, th.axis);
      put(value, th.text, 14);
    };
    entry(mainLabel ?? translate('Titel'), th.gold, formatAxisChange(p.display.c[i] / f.base - 1));
    p.compare.forEach((s, j) => {
      const v = s.values[i] / f.cBase[j] - 1;
      entry(s.label, s.color, Number.isFinite(v) ? formatAxisChange(v) : '–');
    });
    return;
  }
  const pairs: [string, number][] = [
    ['O', raw.o[i]],
    ['H', raw.h[i]],
    ['T', raw.l[i]],
    ['S', raw.c[i]],
  ];
  for (const [name, v] of pairs) {
    put(name, th.axis);
    put(formatAxisPrice(v), th.text, 10);
  }
  const prev = i > 0 ? raw.c[i - 1] : raw.o[i];
  const ch = prev ? (raw.c[i] / prev - 1) * 100 : 0;
  const chText = `${ch >= 0 ? '+' : '-'}${Math.abs(ch).toFixed(2)} %`;
  const chX = x;
  put(chText, ch >= 0 ? th.up : th.down, 10);
  if (raw.v[i] > 0) {
    x = Math.max(x, chX + 64);
    put(translate('Vol'), th.axis);
    put(formatAxisCompact(raw.v[i]), th.text);
  }
  x = 8;
  const y2 = y + 24;
  for (const out of p.outputs) {
    if (out.error) {
      ctx.fillStyle = th.down;
      const t = `${out.label}: ${out.error}`;
      ctx.fillText(t, x, y2);
      x += ctx.measureText(t).width + 12;
      continue;
    }
    if (out.overlays.length === 0) continue;
    ctx.fillStyle = th.axis;
    ctx.fillText(out.label, x, y2);
    x += ctx.measureText(out.label).width + 4;
    const v = out.overlays[0].s[i];
    if (v != null && Number.isFinite(v)) {
      const t = formatAxisPrice(v);
      ctx.fillStyle = out.overlays[0].color;
      ctx.fillText(t, x, y2);
      x += ctx.measureText(t).width;
    }
    x += 12;
  }
}
