// The chart's editing of drawings, apart from the mouse events: which handle a press grabs, the
// price a press stands for with the magnet, and a drawing moved by whole bars.
import type { Drawing } from '../../core/types';

export const HANDLE_REACH = 8;
export const MAGNET_REACH = 18;

/** Index of the handle within reach of the press, or -1. */
export function handleAt(handles: readonly { readonly x: number; readonly y: number }[], mx: number, my: number): number {
  return handles.findIndex((h) => Math.hypot(h.x - mx, h.y - my) <= HANDLE_REACH);
}

/**
 * The price a press stands for: the mouse price, or with the magnet the one of the bar's open,
 * high, low and close nearest on screen when it is less than 18 px away.
 */
export function snapPrice(mousePrice: number, mouseY: number, barPrices: readonly number[] | null, y: (p: number) => number): number {
  if (!barPrices) return mousePrice;
  let best = MAGNET_REACH;
  let price = mousePrice;
  for (const v of barPrices) {
    const d = Math.abs(y(v) - mouseY);
    if (d < best) {
      best = d;
      price = v;
    }
  }
  return price;
}

/** The drawing shifted by whole bars (each point's bar rounded first) and by a price difference. */
export function movedDrawing(
  d: Drawing,
  bars: number,
  price: number,
  timeToIndex: (t: number) => number,
  indexToTime: (i: number) => number,
): Drawing {
  return { ...d, points: d.points.map((q) => ({ t: indexToTime(Math.round(timeToIndex(q.t)) + bars), p: q.p + price })) };
}
