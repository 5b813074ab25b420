// "Nice" axis ticks: steps of 1, 2, 2.5 or 5 times a power of ten.

const STEP_FACTORS = [1, 2, 2.5, 5, 10] as const;

/** About n ticks between lo and hi, at multiples of a nice step. */
export function niceTicks(lo: number, hi: number, n: number): number[] {
  if (!Number.isFinite(lo) || !Number.isFinite(hi) || n <= 0) return [];
  const extent = hi - lo || Math.abs(hi) || 1;
  const raw = Math.abs(extent) / n;
  const magnitude = Math.pow(10, Math.floor(Math.log10(raw)));
  let step = 10 * magnitude;
  for (const f of STEP_FACTORS) {
    if (f * magnitude >= raw) {
      step = f * magnitude;
      break;
    }
  }
  const ticks: number[] = [];
  const first = Math.ceil(lo / step - 1e-9);
  for (let k = first; ; k++) {
    const v = k * step;
    if (v > hi + 1e-9) break;
    // Multiples of a decimal step carry binary noise (0.30000000000000004); labels must not.
    ticks.push(Number(v.toPrecision(12)));
    if (ticks.length > 1000) break;
  }
  return ticks;
}
