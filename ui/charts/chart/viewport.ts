// The visible window over the bars: initial view, zoom and pan with their limits.
import type { ChartView } from './types';

export const INITIAL_BARS = 400;
export const RIGHT_MARGIN_BARS = 4;
export const MIN_SPAN = 10;
export const MAX_SPAN_FACTOR = 1.3;
export const WHEEL_OUT = 1.12;
export const WHEEL_IN = 0.89;

/** The last 400 bars (all when fewer) and four empty bar slots on the right. */
export function initialView(count: number): ChartView {
  return { start: Math.max(0, count - Math.min(count, INITIAL_BARS)), end: count + RIGHT_MARGIN_BARS };
}

export function viewSpan(view: ChartView): number {
  return Math.max(1, view.end - view.start);
}

export interface BarWindow {
  /** Bar width in pixels. */
  readonly bw: number;
  /** First and last bar drawn; i1 < i0 when no bar is visible. */
  readonly i0: number;
  readonly i1: number;
}

export function barWindow(view: ChartView, plotWidth: number, count: number): BarWindow {
  const span = viewSpan(view);
  return {
    bw: plotWidth / span,
    i0: Math.max(0, Math.floor(view.start)),
    i1: Math.min(count - 1, Math.ceil(view.start + span) - 1),
  };
}

/**
 * Pan by a mouse movement: the view keeps its span; its start stays between minus half the span
 * (the first bar in the middle) and the bar count minus a fifth of the span (the last bar a fifth
 * in from the left).
 */
export function panView(from: ChartView, dx: number, bw: number, count: number): ChartView {
  const span = viewSpan(from);
  const wanted = from.start - dx / bw;
  const start = Math.min(Math.max(wanted, -span / 2), count - 0.2 * span);
  return { start, end: start + span };
}

/**
 * Zoom around the bar under the mouse (x in plot pixels): the span is multiplied by factor and
 * kept between 10 bars and 1.3 times the bar count.
 */
export function zoomView(from: ChartView, factor: number, x: number, plotWidth: number, count: number): ChartView {
  const span = viewSpan(from);
  const maxSpan = Math.max(MIN_SPAN, MAX_SPAN_FACTOR * count);
  const next = Math.min(Math.max(span * factor, MIN_SPAN), maxSpan);
  const start = from.start + (x / plotWidth) * (span - next);
  return { start, end: start + next };
}

/** Bar centre in plot pixels. */
export function barX(index: number, start: number, bw: number): number {
  return (index - start + 0.5) * bw;
}

/** Fractional bar position under a plot x. */
export function xToIndex(x: number, start: number, bw: number): number {
  return x / bw + start - 0.5;
}
