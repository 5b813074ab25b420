// The price chart: a canvas that draws a candle series with indicators, volume, price levels,
// markers, comparison series and drawings, and lets the user zoom, pan, point and draw.
//
// Usage (the caller keeps every list; the chart never changes its properties):
//   <PriceChart candles={candles} indicators={[]} interval="1mo" mode="area" height={240} />
//   <PriceChart candles={candles} interval={interval} viewKey={`${symbol} ${interval} ${range}`}
//     indicators={list} computeIndicator={computeIndicator} scripts={scripts} mode={type} log={log}
//     levels={alertLines} compare={series} mainLabel={symbol}
//     drawings={drawings} drawingLayer={layer} drawTool={tool} magnet={magnet}
//     onDraw={add} onUpdate={replace} onDelete={remove} onToolDone={() => setTool('none')} />
// The chart is as wide as its container; its height is `height` plus 104 px per indicator pane.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { Drawing, DrawingPoint } from '../../core/types';
import { newId } from '../../core/ids';
import { translate } from '../../core/i18n';
import type { Candle } from '../market-types';
import { handleAt, movedDrawing, snapPrice } from './drawing-edit';
import type { DrawingFrame, DrawingLayer } from './drawing-layer';
import type { DrawingsOnFrame, PaintOptions, Pointer } from './draw';
import { keptScene, paintFrame } from './frame-canvas';
import { releaseOutput } from './series-pool';
import { isIntraday } from './formats';
import { frameLayout, prepareBase, prepareChart, type Frame, type Prepared } from './model';
import { chartTheme, layout } from './theme';
import { indexToTime, timeToIndex } from './time-index';
import type {
  ChartMode,
  ChartView,
  CompareSeries,
  ComputeIndicator,
  IndicatorInstance,
  IndicatorOutput,
  PriceLevel,
  ScriptSource,
  TimeMarker,
} from './types';
import { initialView, panView, WHEEL_IN, WHEEL_OUT, xToIndex, zoomView } from './viewport';

export interface PriceChartProps {
  /** The main series, ascending by time. */
  readonly candles: readonly Candle[];
  /** Indicator list; drawn only when computeIndicator is given. */
  readonly indicators: readonly IndicatorInstance[];
  /** The indicator engine (computes one instance's output on the candles). */
  readonly computeIndicator?: ComputeIndicator;
  readonly scripts?: Readonly<Record<string, ScriptSource>>;
  /** Bar interval ("5m", "1h", "1d", "1wk", "1mo" …); intraday intervals show clock times. */
  readonly interval?: string;
  /** Chart type; filled candles by default. */
  readonly mode?: ChartMode;
  /**
   * Identity of what is shown, e.g. `${symbol} ${interval} ${range}`. The view (zoom and pan), the
   * selection and a drawing under way are kept while it stays the same, also when refreshed
   * candles arrive; a new key shows the latest bars again. Without it the interval serves.
   */
  readonly viewKey?: string;
  /** Height of the price area including the time axis; each indicator pane adds 104 px. */
  readonly height?: number;
  /** Comparison series; any entry switches to percent mode. */
  readonly compare?: readonly CompareSeries[];
  /** Legend name of the main series in percent mode ("Titel" when absent). */
  readonly mainLabel?: string;
  /** Logarithmic price scale (not in percent mode). */
  readonly log?: boolean;
  /** Horizontal price lines such as price alerts. */
  readonly levels?: readonly PriceLevel[];
  /** Buy and sell markers placed by time. */
  readonly markers?: readonly TimeMarker[];
  /** Drawings of this symbol, the drawing kinds' geometry and look, and the drawing tool. */
  readonly drawings?: readonly Drawing[];
  readonly drawingLayer?: DrawingLayer;
  /** Active drawing tool or "none". */
  readonly drawTool?: string;
  /** Snap drawing points to open, high, low or close. */
  readonly magnet?: boolean;
  readonly onDraw?: (drawing: Drawing) => void;
  readonly onUpdate?: (drawing: Drawing) => void;
  readonly onDelete?: (id: string) => void;
  readonly onToolDone?: () => void;
}

const EMPTY: readonly never[] = [];

interface CachedOutput {
  readonly candles: readonly Candle[];
  readonly intraday: boolean;
  readonly compute: ComputeIndicator;
  readonly script: ScriptSource | undefined;
  readonly output: IndicatorOutput;
}
const NO_SCRIPTS: Readonly<Record<string, ScriptSource>> = {};

type Drag =
  | { readonly kind: 'pan'; readonly x: number; readonly view: ChartView }
  | { readonly kind: 'point'; readonly drawing: Drawing; readonly point: number; current: Drawing }
  | { readonly kind: 'move'; readonly drawing: Drawing; readonly index: number; readonly price: number; current: Drawing };

function samePoints(a: Drawing, b: Drawing): boolean {
  return a.points.length === b.points.length && a.points.every((p, k) => p.t === b.points[k].t && p.p === b.points[k].p);
}

function isTextField(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || (el as HTMLElement).isContentEditable;
}

export function PriceChart(props: PriceChartProps) {
  const {
    candles,
    indicators,
    computeIndicator,
    scripts = NO_SCRIPTS,
    interval,
    mode = 'candle',
    height = layout.defaultHeight,
    compare = EMPTY,
    markers = EMPTY,
  } = props;
  const containerRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [width, setWidth] = useState<number>(layout.defaultWidth);
  // The field for a note, open at the press that placed it.
  const [note, setNote] = useState<{ readonly left: number; readonly top: number; readonly point: DrawingPoint } | null>(null);

  const intraday = isIntraday(interval);
  // Outputs are kept per instance: adding, removing or changing one indicator computes only that
  // one; new candles, another interval or another engine compute them all again.
  const outputCache = useRef(new Map<string, CachedOutput>());
  const outputs = useMemo<readonly IndicatorOutput[]>(() => {
    if (!computeIndicator) return EMPTY;
    const previous = outputCache.current;
    const next = new Map<string, CachedOutput>();
    const list = indicators.map((ind, k) => {
      const key = `${k} ${ind.id} ${ind.type} ${ind.params.join(' ')} ${ind.scriptId ?? ''}`;
      const script = ind.scriptId !== undefined ? scripts[ind.scriptId] : undefined;
      const hit = previous.get(key);
      if (
        hit &&
        hit.candles === candles &&
        hit.intraday === intraday &&
        hit.compute === computeIndicator &&
        hit.script?.name === script?.name &&
        hit.script?.code === script?.code
      ) {
        next.set(key, hit);
        return hit.output;
      }
      let output: IndicatorOutput;
      try {
        output = computeIndicator(ind, candles, k, { intraday, scripts });
      } catch (e) {
        const message = e instanceof Error ? e.message : String(e);
        output = { label: ind.type, color: chartTheme.axis, overlays: [], bands: [], panes: [], markers: [], error: message };
      }
      next.set(key, { candles, intraday, compute: computeIndicator, script, output });
      return output;
    });
    outputCache.current = next;
    return list;
  }, [computeIndicator, indicators, candles, intraday, scripts]);
  // Once a render without them is on screen, outputs the chart no longer draws lend their memory to
  // the next computation (outputs are computed during a render that may still be dropped).
  const drawnOutputs = useRef<readonly IndicatorOutput[]>(EMPTY);
  useEffect(() => {
    const kept = new Set(outputs);
    for (const o of drawnOutputs.current) if (!kept.has(o)) releaseOutput(o);
    drawnOutputs.current = outputs;
  }, [outputs]);
  const heikin = mode === 'heikin';
  const base = useMemo(() => prepareBase(candles, heikin ? 'heikin' : 'candle'), [candles, heikin]);
  const prepared = useMemo<Prepared>(
    () => prepareChart({ candles, interval, mode, outputs, compare, markers }, base),
    [candles, interval, mode, outputs, compare, markers, base],
  );

  // Everything the frame painter and the mouse handlers read lives in refs, so that a mouse
  // movement costs one frame and no render.
  const state = useRef({
    view: initialView(candles.length),
    touched: false,
    viewKey: props.viewKey ?? `interval ${interval ?? ''}`,
    pointer: null as Pointer | null,
    drag: null as Drag | null,
    selected: null as string | null,
    pending: [] as DrawingPoint[],
    frame: null as Frame | null,
    frameKey: null as unknown[] | null,
    raf: 0,
    dpr: 1,
    /** The part of the picture that does not follow the mouse, and what it was painted from. */
    scene: keptScene(),
    props,
    prepared,
    width,
  });
  const s = state.current;
  s.props = props;
  s.prepared = prepared;
  s.width = width;

  // A new symbol, interval or range shows its latest bars; refreshed candles keep the view the
  // user chose (an untouched view follows the newest bar).
  const prevCount = useRef(candles.length);
  const viewKey = props.viewKey ?? `interval ${interval ?? ''}`;
  if (s.viewKey !== viewKey) {
    s.viewKey = viewKey;
    s.view = initialView(candles.length);
    s.touched = false;
    s.pending = [];
    s.selected = null;
  } else if (prevCount.current !== candles.length && !s.touched) {
    s.view = initialView(candles.length);
  }
  prevCount.current = candles.length;

  const toolActive = !!props.drawTool && props.drawTool !== 'none' && !prepared.compareMode && !!props.drawingLayer;

  const currentFrame = useCallback((): Frame => {
    const p = s.prepared;
    const key = [p, s.view.start, s.view.end, s.width, s.props.height ?? layout.defaultHeight, !!s.props.log];
    if (s.frame && s.frameKey && key.every((v, k) => v === s.frameKey![k])) return s.frame;
    s.frame = frameLayout(p, s.view, { width: s.width, height: s.props.height ?? layout.defaultHeight }, { log: s.props.log });
    s.frameKey = key;
    return s.frame;
  }, [s]);

  const drawingFrame = useCallback(
    (f: Frame): DrawingFrame => {
      const t = s.prepared.raw.t;
      const sp = s.prepared.spacing;
      return {
        W: f.W,
        B: f.B,
        lo: f.lo,
        hi: f.hi,
        bw: f.bw,
        bg: chartTheme.bg,
        x: (time) => f.x(timeToIndex(t, sp, time)),
        y: f.y,
        priceAt: f.valueAt,
        timeToIndex: (time) => timeToIndex(t, sp, time),
        indexToTime: (i) => indexToTime(t, sp, i),
        high: s.prepared.raw.h,
        low: s.prepared.raw.l,
        intraday: s.prepared.intraday,
      };
    },
    [s],
  );

  const snapPoint = useCallback(
    (f: Frame, mx: number, my: number): DrawingPoint => {
      const p = s.prepared;
      const index = Math.round(xToIndex(mx, f.start, f.bw));
      const t = indexToTime(p.raw.t, p.spacing, index);
      const bar = s.props.magnet && index >= 0 && index < p.count ? [p.raw.o[index], p.raw.h[index], p.raw.l[index], p.raw.c[index]] : null;
      const price = snapPrice(f.valueAt(my), my, bar, f.y);
      return { t, p: price };
    },
    [s],
  );

  const paint = useCallback(() => {
    s.raf = 0;
    const canvas = canvasRef.current;
    if (!canvas || s.prepared.count === 0) return;
    // The view in bars, for tests and tools that look at the chart from outside.
    const box = containerRef.current;
    if (box) {
      box.dataset.viewStart = String(s.view.start);
      box.dataset.viewEnd = String(s.view.end);
    }
    const f = currentFrame();
    const dpr = window.devicePixelRatio || 1;
    const pw = Math.round(f.width * dpr);
    const ph = Math.round(f.canvasHeight * dpr);
    if (canvas.width !== pw || canvas.height !== ph || s.dpr !== dpr) {
      canvas.width = pw;
      canvas.height = ph;
      canvas.style.width = `${f.width}px`;
      canvas.style.height = `${f.canvasHeight}px`;
      s.dpr = dpr;
    }
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    const pr = s.props;
    let drawings: DrawingsOnFrame | null = null;
    let previewPointer: Pointer | null = null;
    if (pr.drawingLayer && !s.prepared.compareMode) {
      const df = drawingFrame(f);
      const drag = s.drag;
      const list = (pr.drawings ?? EMPTY).map((d) =>
        drag && drag.kind !== 'pan' && d.id === drag.drawing.id ? drag.current : d,
      );
      let preview: Drawing | null = null;
      const tool = pr.drawTool;
      if (tool && tool !== 'none' && s.pending.length > 0 && s.pointer && s.pointer.x < f.W && s.pointer.y < f.B) {
        preview = { id: '', kind: tool, points: [...s.pending, snapPoint(f, s.pointer.x, s.pointer.y)] };
        previewPointer = s.pointer;
      }
      drawings = { layer: pr.drawingLayer, drawings: list, selectedId: s.selected, preview, frame: df };
    }
    const options: PaintOptions = { dpr, pointer: s.pointer, levels: pr.levels ?? EMPTY, mainLabel: pr.mainLabel, drawings };
    const dragged = s.drag && s.drag.kind !== 'pan' ? s.drag.current : null;
    const key = [f, pr, dpr, pw, ph, s.selected, dragged, s.pending, previewPointer];
    paintFrame(ctx, s.scene, key, s.prepared, f, options);
  }, [s, currentFrame, drawingFrame, snapPoint]);

  const schedule = useCallback(() => {
    if (!s.raf) s.raf = requestAnimationFrame(paint);
  }, [s, paint]);

  // Width follows the container. It is measured before the first paint, so that a mount sizes
  // and paints its canvases once rather than first at the default width. Text is repainted once
  // the typeface has loaded.
  useLayoutEffect(() => {
    const box = containerRef.current;
    if (!box) return;
    const measure = () => {
      const w = Math.round(box.getBoundingClientRect().width);
      if (w > 0 && w !== s.width) {
        s.width = w;
        setWidth(w);
      }
    };
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(box);
    window.addEventListener('resize', schedule);
    // Texts painted before the typeface arrived are painted again with it.
    const refresh = () => {
      s.scene.key = null;
      schedule();
    };
    const fonts = document.fonts;
    fonts?.ready.then(refresh, () => undefined);
    fonts?.addEventListener?.('loadingdone', refresh);
    return () => {
      ro.disconnect();
      window.removeEventListener('resize', schedule);
      fonts?.removeEventListener?.('loadingdone', refresh);
    };
  }, [s, schedule]);

  // Property changes are painted before the browser shows the page again.
  useLayoutEffect(() => {
    if (s.raf) cancelAnimationFrame(s.raf);
    paint();
  });

  useEffect(() => {
    s.pending = [];
    setNote(null);
  }, [s, props.drawTool]);

  useEffect(() => () => {
    if (s.raf) cancelAnimationFrame(s.raf);
    s.raf = 0;
  }, [s]);

  const localPoint = (e: { clientX: number; clientY: number }): Pointer => {
    const r = canvasRef.current!.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };

  const setCursor = useCallback(
    (cursor: string) => {
      const c = canvasRef.current;
      if (c && c.style.cursor !== cursor) c.style.cursor = cursor;
    },
    [],
  );

  const restingCursor = useCallback(() => {
    const tool = s.props.drawTool;
    return tool && tool !== 'none' && !s.prepared.compareMode && s.props.drawingLayer ? 'crosshair' : 'grab';
  }, [s]);

  const onMouseMove = (e: React.MouseEvent) => {
    const pt = localPoint(e);
    s.pointer = pt;
    const drag = s.drag;
    const f = currentFrame();
    if (drag?.kind === 'pan') {
      s.view = panView(drag.view, pt.x - drag.x, f.bw, s.prepared.count);
      s.touched = true;
    } else if (drag?.kind === 'point') {
      const points = drag.drawing.points.slice();
      points[drag.point] = snapPoint(f, pt.x, pt.y);
      drag.current = { ...drag.drawing, points };
    } else if (drag?.kind === 'move') {
      const p = s.prepared;
      const di = Math.round(xToIndex(pt.x, f.start, f.bw)) - drag.index;
      drag.current = movedDrawing(
        drag.drawing,
        di,
        f.valueAt(pt.y) - drag.price,
        (t) => timeToIndex(p.raw.t, p.spacing, t),
        (i) => indexToTime(p.raw.t, p.spacing, i),
      );
    } else if (!toolActive && s.props.drawingLayer && !s.prepared.compareMode) {
      const hit = s.props.drawingLayer.hit(s.props.drawings ?? EMPTY, drawingFrame(f), pt.x, pt.y);
      setCursor(hit ? 'pointer' : restingCursor());
    }
    schedule();
  };

  const onMouseLeave = () => {
    s.pointer = null;
    if (s.drag?.kind === 'pan') s.drag = null;
    schedule();
  };

  const onMouseDown = (e: React.MouseEvent) => {
    if (e.button !== 0) return;
    const pt = localPoint(e);
    const f = currentFrame();
    if (pt.x < 0 || pt.x >= f.W || pt.y < 0 || pt.y >= f.B) return;
    e.preventDefault();
    const pr = s.props;
    const layer = pr.drawingLayer;
    if (layer && !s.prepared.compareMode) {
      const df = drawingFrame(f);
      const tool = pr.drawTool;
      if (tool && tool !== 'none') {
        const point = snapPoint(f, pt.x, pt.y);
        if (tool === 'text') {
          setNote({ left: Math.max(0, Math.min(pt.x, f.width - 240)), top: pt.y - 16, point });
          return;
        }
        const whole = layer.create?.(tool, point, df);
        if (whole) {
          pr.onDraw?.({ ...whole, id: newId() });
          s.pending = [];
          pr.onToolDone?.();
        } else {
          s.pending = [...s.pending, point];
          if (s.pending.length >= layer.clicks(tool)) {
            const points = s.pending;
            s.pending = [];
            pr.onDraw?.({ id: newId(), kind: tool, points });
            pr.onToolDone?.();
          }
        }
        schedule();
        return;
      }
      const list = pr.drawings ?? EMPTY;
      const selected = list.find((d) => d.id === s.selected);
      if (selected) {
        const handles = layer.handles(selected, df);
        const k = handleAt(handles, pt.x, pt.y);
        if (k >= 0) {
          s.drag = { kind: 'point', drawing: selected, point: k, current: selected };
          schedule();
          return;
        }
      }
      const hit = layer.hit(list, df, pt.x, pt.y);
      if (hit) {
        s.selected = hit.id;
        s.drag = {
          kind: 'move',
          drawing: hit,
          index: Math.round(xToIndex(pt.x, f.start, f.bw)),
          price: f.valueAt(pt.y),
          current: hit,
        };
        schedule();
        return;
      }
      s.selected = null;
    }
    s.drag = { kind: 'pan', x: pt.x, view: s.view };
    setCursor('grabbing');
    schedule();
  };

  // Release, keys and wheel are bound natively: release anywhere in the window ends a drag, and
  // the wheel must be able to suppress page scrolling.
  useEffect(() => {
    const up = () => {
      const drag = s.drag;
      if (!drag) return;
      s.drag = null;
      if (drag.kind !== 'pan' && !samePoints(drag.current, drag.drawing)) s.props.onUpdate?.(drag.current);
      setCursor(restingCursor());
      schedule();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        if (s.pending.length > 0 || s.selected) {
          s.pending = [];
          s.selected = null;
          schedule();
        }
      } else if ((e.key === 'Delete' || e.key === 'Backspace') && s.selected && !isTextField(document.activeElement)) {
        const id = s.selected;
        s.selected = null;
        s.props.onDelete?.(id);
        schedule();
      }
    };
    const canvas = canvasRef.current;
    const wheel = (e: WheelEvent) => {
      e.preventDefault();
      if (e.deltaY === 0 || s.prepared.count === 0) return;
      const f = currentFrame();
      const r = canvas!.getBoundingClientRect();
      const x = Math.min(Math.max(e.clientX - r.left, 0), f.W);
      s.view = zoomView(s.view, e.deltaY > 0 ? WHEEL_OUT : WHEEL_IN, x, f.W, s.prepared.count);
      s.touched = true;
      schedule();
    };
    window.addEventListener('mouseup', up);
    window.addEventListener('keydown', key);
    canvas?.addEventListener('wheel', wheel, { passive: false });
    return () => {
      window.removeEventListener('mouseup', up);
      window.removeEventListener('keydown', key);
      canvas?.removeEventListener('wheel', wheel);
    };
  }, [s, schedule, currentFrame, setCursor, restingCursor, candles.length === 0]);

  const onDoubleClick = () => {
    s.view = initialView(s.prepared.count);
    s.touched = false;
    schedule();
  };

  if (candles.length === 0) {
    return (
      <div
        ref={containerRef}
        className="price-chart price-chart--empty"
        style={{
          height,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          background: chartTheme.bg,
          color: chartTheme.axis,
          fontSize: 12,
        }}
      >
        {translate('Keine Kursdaten')}
      </div>
    );
  }

  const canvasHeight = height + layout.paneHeight * prepared.panes.length;
  return (
    <div ref={containerRef} className="price-chart" style={{ position: 'relative', width: '100%', height: canvasHeight }}>
      <canvas
        ref={canvasRef}
        style={{ display: 'block', width, height: canvasHeight, cursor: toolActive ? 'crosshair' : 'grab' }}
        onMouseMove={onMouseMove}
        onMouseLeave={onMouseLeave}
        onMouseDown={onMouseDown}
        onDoubleClick={onDoubleClick}
      />
      {note && (
        <input
          className="price-chart__note"
          autoFocus
          placeholder="Text eingeben, Enter"
          style={{
            position: 'absolute',
            left: note.left,
            top: note.top,
            width: 220,
            padding: '3px 6px',
            font: '12px Inter Variable, sans-serif',
            color: chartTheme.text,
            background: '#18181a',
            border: `1px solid ${chartTheme.gold}`,
            borderRadius: 4,
            outline: 'none',
          }}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              const text = e.currentTarget.value.trim();
              if (!text) return;
              setNote(null);
              props.onDraw?.({ id: newId(), kind: 'text', points: [note.point], text });
              props.onToolDone?.();
            } else if (e.key === 'Escape') setNote(null);
          }}
          onBlur={() => setNote(null)}
        />
      )}
    </div>
  );
}

