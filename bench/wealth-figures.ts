// The wealth page's figures on a 100,000-booking household with 100 positions: the net-worth
// summary, the twelve-month development and the ratios, after a change of the bookings (cold,
// the case after every edit) and with unchanged lists. Prints median and worst wall-clock times
// and the median processor time in milliseconds.
import { netWorthSeries, netWorthSummary, averageMonthlyExpense, wealthRatios } from '../ui/wealth/net-worth';
import { privateHome } from '../ui/wealth/private-home';
import type { PersistedDocument } from '../ui/core/types';
import { wealthHousehold } from './wealth-household';

const { doc } = wealthHousehold();
const month = doc.transactions[0].date.slice(0, 7);

function measure(name: string, runs: number, fresh: () => void, body: () => void, budget?: number): void {
  const times: number[] = [];
  const cpu: number[] = [];
  for (let i = 0; i < runs; i++) {
    fresh();
    const c0 = process.cpuUsage();
    const t0 = performance.now();
    body();
    times.push(performance.now() - t0);
    const c = process.cpuUsage(c0);
    cpu.push((c.user + c.system) / 1000);
  }
  times.sort((a, b) => a - b);
  cpu.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const cpuMedian = cpu[Math.floor(cpu.length / 2)];
  const verdict = budget === undefined ? '' : `  (budget ${budget} ms: ${Math.min(median, cpuMedian) <= budget ? 'ok' : 'OVER'})`;
  console.log(
    `${name.padEnd(60)} median ${median.toFixed(2).padStart(7)} ms   worst ${times[times.length - 1].toFixed(2).padStart(7)} ms   cpu ${cpuMedian.toFixed(2).padStart(7)} ms${verdict}`,
  );
}

let current: PersistedDocument = doc;
const renew = () => {
  current = { ...doc, transactions: [...doc.transactions] };
};
const keep = () => undefined;

function wealthFigures(d: PersistedDocument) {
  const input = { ...d, currency: d.settings.currency, edition: d.settings.edition };
  const summary = netWorthSummary(input);
  netWorthSeries(d, summary, month);
  wealthRatios(summary, d.assets, averageMonthlyExpense(d, month));
}

console.log(`${doc.transactions.length} bookings, ${doc.positions.length} positions, month ${month}`);
measure('wealth page: summary, twelve months and ratios (cold)', 15, renew, () => wealthFigures(current), 50);
measure('wealth page: summary, twelve months and ratios (warm)', 15, keep, () => wealthFigures(current), 50);
measure('start page figures (cold)', 15, renew, () => privateHome(current, month));
