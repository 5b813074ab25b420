// The three kinds of position and the contract size that scales an option's per-share figures.
import type { Position } from '../core/types';

/** An option on a listed underlying, priced by the model. */
export function isOptionPosition(p: Position): boolean {
  return p.option != null;
}

/** A private or manually valued investment: a price the user enters and no option terms. */
export function isManualPosition(p: Position): boolean {
  return p.manualPrice != null && p.option == null;
}

/** A listed security valued with live quotes. */
export function isListedPosition(p: Position): boolean {
  return !isOptionPosition(p) && !isManualPosition(p);
}

/** Shares per contract for an option, 1 for everything else. */
export function contractMultiplier(p: Position): number {
  return p.option ? p.option.multiplier : 1;
}
