// Long and short position planners: created from one press, and the outcome of the planned trade
// on the bars after the entry.
import type { Drawing, DrawingPoint } from '../../core/types';
import type { DrawingFrame } from '../chart/drawing-layer';

/** Entry at the press, target and stop 25 bars later at 10 % and 5 % of the visible range. */
export function createPlanner(kind: 'long' | 'short', entry: DrawingPoint, f: DrawingFrame): Omit<Drawing, 'id'> {
  // The visible range in prices (the scale maps its top to 30 px and its bottom to 10 px above B).
  const span = f.priceAt(30) - f.priceAt(f.B - 10);
  const dir = kind === 'long' ? 1 : -1;
  const t = f.indexToTime(Math.round(f.timeToIndex(entry.t)) + 25);
  return {
    kind,
    points: [entry, { t, p: entry.p + dir * 0.1 * span }, { t, p: entry.p - dir * 0.05 * span }],
  };
}

export interface PlannedOutcome {
  readonly reached: 'target' | 'stop';
  /** Result of the trade as a ratio (negative for a loss). */
  readonly change: number;
}

/** The first bar after the entry that reaches stop or target (the stop first within one bar). */
export function plannedOutcome(d: Drawing, f: Pick<DrawingFrame, 'timeToIndex' | 'high' | 'low'>): PlannedOutcome | null {
  const [entry, target, stop] = d.points;
  if (!entry || !target || !stop) return null;
  const long = d.kind === 'long';
  const e = entry.p;
  const g = target.p;
  const s = stop.p;
  const start = Math.max(0, Math.ceil(f.timeToIndex(entry.t) + 0.01));
  for (let i = start; i < f.high.length; i++) {
    const hi = f.high[i];
    const lo = f.low[i];
    if (long ? lo <= s : hi >= s) return { reached: 'stop', change: long ? s / e - 1 : e / s - 1 };
    if (long ? hi >= g : lo <= g) return { reached: 'target', change: long ? g / e - 1 : e / g - 1 };
  }
  return null;
}
