// Average-cost basis of a position: what the units still held cost, fees included.
import { isDateText } from '../core/dates';
import type { DateText, Position, PositionTx } from '../core/types';
import { contractMultiplier } from './position-kinds';

export interface CostBasis {
  /** Units held (contracts for options; negative when written or oversold). */
  readonly qty: number;
  /** Cost of the units held in the position's currency, fees included. */
  readonly cost: number;
  /** Cost per share (per unit for non-options); 0 when nothing is held. */
  readonly avg: number;
}

/** Quantities this close to zero are rounding residue of a full sale. */
export const ZERO_QUANTITY = 1e-9;

function isWellFormed(tx: unknown): tx is PositionTx {
  if (tx == null || typeof tx !== 'object') return false;
  const t = tx as Record<string, unknown>;
  return (
    isDateText(t.date) &&
    (t.type === 'buy' || t.type === 'sell') &&
    typeof t.quantity === 'number' &&
    Number.isFinite(t.quantity) &&
    typeof t.price === 'number' &&
    Number.isFinite(t.price) &&
    (t.fee == null || (typeof t.fee === 'number' && Number.isFinite(t.fee)))
  );
}

const sortedCache = new WeakMap<readonly PositionTx[], readonly PositionTx[]>();

/**
 * The position's entries in date order, without malformed records. A restored backup or a
 * cloud copy may hold entries out of order; the stored list is never touched, the sort is
 * stable so entries of one day keep the order in which they were recorded.
 */
export function datedEntries(p: Position): readonly PositionTx[] {
  const txs = Array.isArray(p.txs) ? p.txs : [];
  const cached = sortedCache.get(txs);
  if (cached) return cached;
  const clean = txs.filter(isWellFormed);
  let ordered = true;
  for (let i = 1; i < clean.length && ordered; i++) ordered = clean[i - 1].date <= clean[i].date;
  const result = ordered ? clean : clean.slice().sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  sortedCache.set(txs, result);
  return result;
}

/** Running state of the average-cost walk; one entry at a time. */
export interface BasisState {
  qty: number;
  cost: number;
}

/** Applies one entry to the running basis (m = contract multiplier). */
export function applyEntry(state: BasisState, tx: PositionTx, m: number): void {
  const quantity = tx.quantity;
  if (tx.type === 'buy') {
    state.cost += quantity * tx.price * m + (tx.fee ?? 0);
    state.qty += quantity;
  } else {
    // The average before the sale leaves with the units; sale price and fee do not enter the basis.
    const average = state.qty !== 0 ? state.cost / state.qty : 0;
    state.cost -= average * quantity;
    state.qty -= quantity;
  }
  // A sale that leaves only rounding residue closes the position; otherwise the next sale
  // would divide one residue by another.
  if (Math.abs(state.qty) <= ZERO_QUANTITY) {
    state.qty = 0;
    state.cost = 0;
  }
}

export function basisOf(state: BasisState, m: number): CostBasis {
  return { qty: state.qty, cost: state.cost, avg: state.qty !== 0 ? state.cost / state.qty / m : 0 };
}

/** Average-cost basis over the entries up to and including the cut-off date (all without one). */
export function costBasis(p: Position, cutoff?: DateText): CostBasis {
  const m = contractMultiplier(p);
  const state: BasisState = { qty: 0, cost: 0 };
  for (const tx of datedEntries(p)) {
    if (cutoff !== undefined && tx.date > cutoff) break;
    applyEntry(state, tx, m);
  }
  return basisOf(state, m);
}

/** Units held at the end of a date. */
export function quantityAt(p: Position, date: DateText): number {
  return costBasis(p, date).qty;
}
