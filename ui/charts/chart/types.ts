// Records the price chart draws. The chart computes nothing about markets: candles come from
// the market data client, indicator outputs from the indicator engine, drawings from the caller.
import type { Candle } from '../market-types';

export type ChartMode = 'candle' | 'hollow' | 'bar' | 'heikin' | 'line' | 'area';

/**
 * A series aligned with the candles. A position without a value holds null, or NaN in a typed
 * array: the indicator engine hands its series over as typed arrays, so that a long history is
 * not turned into millions of boxed numbers.
 */
export type Series = readonly (number | null)[] | Float64Array;

export interface OverlayLine {
  readonly s: Series;
  readonly color: string;
  /** Line width in pixels; 1.2 when absent. */
  readonly width?: number;
  readonly dash?: boolean;
  readonly dots?: boolean;
}

export interface Band {
  readonly upper: Series;
  readonly lower: Series;
  /** Fill colour, usually with transparency. */
  readonly color: string;
}

export interface PaneLine {
  readonly s: Series;
  readonly color: string;
  readonly label?: string;
}

export interface Pane {
  readonly label: string;
  readonly lines: readonly PaneLine[];
  /** 'auto' pads the visible range, 'sym' centres it on 0, a pair fixes it. */
  readonly range: 'auto' | 'sym' | readonly [number, number];
  readonly levels: readonly number[];
  readonly hist?: Series;
  /** Values are shown in compact form (k, Mio, Mrd). */
  readonly big?: boolean;
}

export interface IndexMarker {
  /** Bar index. */
  readonly i: number;
  readonly side: 'buy' | 'sell';
}

export interface TimeMarker {
  /** Milliseconds since 1970; placed on the nearest bar. */
  readonly t: number;
  readonly side: 'buy' | 'sell';
}

/** What one indicator instance hands to the chart. */
export interface IndicatorOutput {
  readonly label: string;
  readonly color: string;
  readonly overlays: readonly OverlayLine[];
  readonly bands: readonly Band[];
  readonly panes: readonly Pane[];
  readonly markers: readonly IndexMarker[];
  /** Volume bars are drawn in the price area when any output asks for them. */
  readonly volume?: boolean;
  /** Set when the computation failed; the chart lists it in the legend and keeps drawing. */
  readonly error?: string;
}

/** An indicator of a chart's list, as far as the chart needs to know it. */
export interface IndicatorInstance {
  readonly id: string;
  readonly type: string;
  readonly params: readonly number[];
  readonly scriptId?: string;
}

export interface ScriptSource {
  readonly name: string;
  readonly code: string;
}

export interface IndicatorOptions {
  readonly intraday: boolean;
  readonly scripts: Readonly<Record<string, ScriptSource>>;
}

/** The indicator engine's entry point, handed in by the page that owns the indicator list. */
export type ComputeIndicator = (
  instance: IndicatorInstance,
  candles: readonly Candle[],
  position: number,
  options: IndicatorOptions,
) => IndicatorOutput;

export interface CompareSeries {
  readonly symbol: string;
  readonly label?: string;
  readonly candles: readonly Candle[];
  readonly color: string;
}

export interface PriceLevel {
  readonly price: number;
  readonly label: string;
}

/** The visible part of the series in fractional bar positions; end − start is at least 1. */
export interface ChartView {
  readonly start: number;
  readonly end: number;
}
