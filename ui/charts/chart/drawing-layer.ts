// The hooks through which the drawing tools plug into the chart. The chart owns the mouse, the
// selection and the pending points; the drawing layer knows each kind's geometry and look.
import type { Drawing, DrawingPoint } from '../../core/types';

/** What a drawing needs of the current frame, in plot pixels (origin top left of the plot). */
export interface DrawingFrame {
  /** Plot width and price-area height. */
  readonly W: number;
  readonly B: number;
  /** Visible value range after padding (scale units). */
  readonly lo: number;
  readonly hi: number;
  readonly bw: number;
  readonly bg: string;
  x(t: number): number;
  y(price: number): number;
  priceAt(y: number): number;
  timeToIndex(t: number): number;
  indexToTime(index: number): number;
  /** Highs and lows of the real candles (not Heikin-Ashi bars), for outcomes of planned trades. */
  readonly high: ArrayLike<number>;
  readonly low: ArrayLike<number>;
  /** Intraday bars: spans are counted in bars only, not in days. */
  readonly intraday: boolean;
}

export interface DrawingState {
  readonly selected: boolean;
  /** The drawing under way, drawn with dashed strokes. */
  readonly preview: boolean;
}

export interface DrawingLayer {
  /** Presses a tool needs; the drawing is reported when the pending points reach it. */
  clicks(tool: string): number;
  /** Tools that create a whole drawing from one press (position planners); null otherwise. */
  create?(tool: string, point: DrawingPoint, frame: DrawingFrame): Omit<Drawing, 'id'> | null;
  /** The topmost drawing within reach of the mouse. */
  hit(drawings: readonly Drawing[], frame: DrawingFrame, mx: number, my: number): Drawing | null;
  /** Handle positions (the drawing's points) in plot pixels. */
  handles(drawing: Drawing, frame: DrawingFrame): readonly { readonly x: number; readonly y: number }[];
  render(ctx: CanvasRenderingContext2D, drawing: Drawing, frame: DrawingFrame, state: DrawingState): void;
  /** Price tags on the axis (horizontal lines and rays); drawn unclipped after all drawings. */
  axisTag?(ctx: CanvasRenderingContext2D, drawing: Drawing, frame: DrawingFrame, state: DrawingState): void;
}
