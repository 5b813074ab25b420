// Rebalancing: per holding, the units to buy or sell so that the weights reach their targets
// after an inflow or outflow, leaving holdings inside the tolerance band alone. A holding without a
// target is left alone too: no target means "not decided", never "sell it all" (a target of 0 does that).
export interface RebalanceRow {
  readonly key: string;
  readonly name: string;
  readonly symbol: string;
  /** Current value in the reference currency; 0 when missing. */
  readonly value: number;
  /** Unit price in the holding's currency. */
  readonly price: number | undefined;
  /** Rate of the holding's currency into the reference currency; 0 or undefined when missing. */
  readonly rate: number | undefined;
  /** Units may be fractional (crypto assets). */
  readonly fractional: boolean;
}

export type Targets = Readonly<Record<string, number>>;

export interface RebalanceLine {
  readonly row: RebalanceRow;
  /** The user has set a target for this holding. */
  readonly hasTarget: boolean;
  readonly weight: number;
  readonly target: number;
  /** weight − target, as fractions. */
  readonly deviation: number;
  readonly outside: boolean;
  readonly unitPrice: number | null;
  /** Signed units: positive buys, negative sells. */
  readonly units: number;
  readonly trade: number;
  readonly weightAfter: number;
}

export interface Rebalance {
  readonly total: number;
  readonly totalAfter: number;
  readonly targetSum: number;
  /** At least one holding has a target; without any, nothing is proposed. */
  readonly anyTarget: boolean;
  /** Cash target in percentage points (100 − target sum). */
  readonly cashTarget: number;
  readonly lines: readonly RebalanceLine[];
  readonly buys: number;
  readonly sells: number;
  readonly cashAfter: number;
  readonly cashWeight: number;
  readonly cashWeightAfter: number;
  /** The buys exceed the cash available. */
  readonly overdrawn: boolean;
}

const finiteOr0 = (v: number | undefined): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** Cut towards zero to `decimals` decimals, tolerant of binary residue (0.3 stays 0.3). */
function cut(q: number, decimals: number): number {
  const f = Math.pow(10, decimals);
  const scaled = q * f;
  const nearest = Math.round(scaled);
  const whole = Math.abs(scaled - nearest) < 1e-9 ? nearest : Math.trunc(scaled);
  return whole / f + 0;
}

const hasOwnTarget = (targets: Targets, key: string): boolean =>
  Object.prototype.hasOwnProperty.call(targets, key) && Number.isFinite(targets[key]);

export function rebalance(rows: readonly RebalanceRow[], cash: number, targets: Targets, tolerancePts: number, flow: number): Rebalance {
  const c = finiteOr0(cash);
  const total = rows.reduce((s, r) => s + finiteOr0(r.value), 0) + c;
  const f = finiteOr0(flow);
  const after = total + f;
  const t = finiteOr0(tolerancePts) / 100;
  const targetSum = rows.reduce((s, r) => s + finiteOr0(targets[r.key]), 0);
  let buys = 0;
  let sells = 0;
  const lines = rows.map((row): RebalanceLine => {
    const hasTarget = hasOwnTarget(targets, row.key);
    const value = finiteOr0(row.value);
    const weight = total !== 0 ? value / total : 0;
    const target = finiteOr0(targets[row.key]) / 100;
    const amount = target * after - value;
    const price = finiteOr0(row.price);
    const rate = finiteOr0(row.rate);
    const unitPrice = price !== 0 && rate !== 0 ? price * rate : null;
    const deviation = weight - target;
    const outside = Math.abs(deviation) >= t;
    let units = unitPrice === null ? 0 : cut(amount / unitPrice, row.fractional ? 4 : 0);
    if ((!outside && f === 0) || !hasTarget) units = 0;
    const trade = unitPrice === null ? 0 : units * unitPrice;
    if (trade > 0) buys += trade;
    else sells -= trade;
    return { row, hasTarget, weight, target, deviation, outside, unitPrice, units, trade, weightAfter: after !== 0 ? (value + trade) / after : 0 };
  });
  const cashAfter = c + f - buys + sells;
  return {
    total,
    totalAfter: after,
    targetSum,
    anyTarget: rows.some((r) => hasOwnTarget(targets, r.key)),
    cashTarget: 100 - targetSum,
    lines,
    buys,
    sells,
    cashAfter,
    cashWeight: total !== 0 ? c / total : 0,
    cashWeightAfter: after !== 0 ? cashAfter / after : 0,
    overdrawn: cashAfter < -1e-9,
  };
}

/** A row's new target, clamped to 0 … 100, with every other target kept; undefined removes it. */
export function withTarget(targets: Targets, key: string, value: number | undefined): Record<string, number> {
  if (value === undefined) {
    const { [key]: _removed, ...rest } = targets;
    return rest;
  }
  const v = Number.isFinite(value) ? Math.min(100, Math.max(0, value)) : 0;
  return { ...targets, [key]: v };
}

/** "Gleich gewichten": every row the same target, cut to one decimal. */
export function equalTargets(rows: readonly RebalanceRow[]): Record<string, number> {
  if (rows.length === 0) return {};
  const each = Math.floor((100 / rows.length) * 10) / 10;
  return Object.fromEntries(rows.map((r) => [r.key, each]));
}

/** "Ist als Ziel": every row's current weight in percent, rounded to one decimal. */
export function currentAsTargets(rows: readonly RebalanceRow[], cash: number): Record<string, number> {
  const total = rows.reduce((s, r) => s + finiteOr0(r.value), 0) + finiteOr0(cash);
  return Object.fromEntries(rows.map((r) => [r.key, total !== 0 ? Math.round((finiteOr0(r.value) / total) * 1000) / 10 : 0]));
}

/** Targets as stored in the settings: a record of finite numbers; anything else is dropped. */
export function readTargets(stored: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  if (stored && typeof stored === 'object' && !Array.isArray(stored)) {
    for (const [k, v] of Object.entries(stored as Record<string, unknown>)) if (typeof v === 'number' && Number.isFinite(v)) out[k] = v;
  }
  return out;
}
