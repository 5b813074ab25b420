// A small line of closes for tables: gold when the last value is at or above the first.

/** The polyline's points, or null with fewer than two values. */
export function sparklinePoints(values: readonly number[], width: number, height: number): string | null {
  if (values.length < 2) return null;
  let min = Infinity;
  let max = -Infinity;
  for (const v of values) {
    if (v < min) min = v;
    if (v > max) max = v;
  }
  const span = max - min || 1;
  const n = values.length - 1;
  return values
    .map((v, i) => `${((i / n) * width).toFixed(1)},${(height - 2 - ((v - min) / span) * (height - 4)).toFixed(1)}`)
    .join(' ');
}

export function sparklineColour(values: readonly number[]): string {
  return values[values.length - 1] >= values[0] ? '#c9b48f' : '#c4877a';
}

export function Sparkline({ values, width = 96, height = 28 }: { readonly values: readonly number[]; readonly width?: number; readonly height?: number }) {
  const points = sparklinePoints(values, width, height);
  return (
    <svg className="sparkline" width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-hidden="true">
      {points && (
        <polyline points={points} fill="none" stroke={sparklineColour(values)} strokeWidth={1.2} strokeLinejoin="round" strokeLinecap="round" />
      )}
    </svg>
  );
}
