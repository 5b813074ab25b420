// Engine timings of the market pages: sorting 5,000 screener rows by a column (goal 30 ms) and
// computing one indicator's colours for every country (done once per data set).
import { performance } from 'node:perf_hooks';
import type { ScreenerRow } from '../ui/charts/market-data';
import { sortRows, withSectorValuation } from '../ui/markets/screener-rules';
import { colourScale } from '../ui/markets/world-colours';

const RUNS = 9;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function time(run: () => void): number {
  const samples: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const t0 = performance.now();
    run();
    samples.push(performance.now() - t0);
  }
  return median(samples);
}

let seed = 7;
const rand = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
const sectors = ['Technology', 'Healthcare', 'Energy', 'Utilities', 'Industrials', 'Financial Services'];
const rows: ScreenerRow[] = Array.from({ length: 5000 }, (_, i) => ({
  symbol: `S${i}.US`,
  name: `Title ${i}`,
  sector: sectors[i % sectors.length],
  price: rand() * 500,
  change1d: rand() * 10 - 5,
  change5d: rand() * 20 - 10,
  marketCap: rand() < 0.05 ? null : rand() * 1e12,
  pe: rand() < 0.1 ? null : rand() * 60 - 5,
  dividendYield: rand() * 0.06,
}));
const valued = withSectorValuation(rows);

const line = (name: string, ms: number, goal?: number) =>
  console.log(`${name.padEnd(44)} ${ms.toFixed(2).padStart(8)} ms${goal === undefined ? '' : `   (goal ${goal} ms: ${ms <= goal ? 'ok' : 'OVER'})`}`);

line('screener: sort 5000 rows by P/E', time(() => sortRows(valued, { column: 'pe', desc: true })), 30);
line('screener: sort 5000 rows by market cap', time(() => sortRows(valued, { column: 'marketCap', desc: false })), 30);
line('screener: sector medians of 5000 rows', time(() => withSectorValuation(rows)));
const values = Array.from({ length: 217 }, () => rand() * 40 - 10);
line('world: colours of 217 countries', time(() => {
  const scale = colourScale(values, true);
  for (const v of values) scale(v);
}));
