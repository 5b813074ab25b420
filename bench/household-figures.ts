// Month figures, the cash-flow layout, balances, the twelve-month history and the bookings search
// on a 100,000-booking household. Prints median and worst wall-clock times in milliseconds, and the
// median processor time, which stays meaningful on a machine busy with other work.
import { accountBalances } from '../ui/household/balances';
import { filterBookings, lookupOf } from '../ui/household/bookings';
import { cashFlowModel, layoutCashFlow } from '../ui/household/cash-flow';
import { monthRange, monthStats, shiftMonth } from '../ui/household/month-stats';
import { monthHistory } from '../ui/household/report';
import type { PersistedDocument } from '../ui/core/types';
import { generateHousehold } from './core-household';

// Read back from the data file text, as the store loads it, so texts are flat strings as in the app.
const doc = JSON.parse(generateHousehold().text) as PersistedDocument;
const month = doc.transactions[0].date.slice(0, 7);
const prev = shiftMonth(month, -1);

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
  const worst = times[times.length - 1];
  const cpuMedian = cpu[Math.floor(cpu.length / 2)];
  const verdict =
    budget === undefined ? '' : Math.min(median, cpuMedian) <= budget ? `  (budget ${budget} ms: ok)` : `  (budget ${budget} ms: OVER)`;
  console.log(
    `${name.padEnd(58)} median ${median.toFixed(2).padStart(7)} ms   worst ${worst.toFixed(2).padStart(7)} ms   cpu ${cpuMedian.toFixed(2).padStart(7)} ms${verdict}`,
  );
}

// A new list identity is what the store produces after every change, so "cold" is the real case.
let current = doc;
const renew = () => {
  current = { ...doc, transactions: [...doc.transactions] };
};
const keep = () => undefined;

console.log(`${doc.transactions.length} bookings, month ${month}, ${monthStats(doc, month).txs.length} bookings in it`);
measure('month figures + Sankey layout, after a change (cold)', 15, renew, () => {
  const s = monthStats(current, month);
  monthStats(current, prev);
  layoutCashFlow(cashFlowModel(s), 900);
}, 50);
measure('month figures + Sankey layout, unchanged lists (warm)', 15, keep, () => {
  layoutCashFlow(cashFlowModel(monthStats(current, month)), 900);
});
measure('twelve-month history, after a change (cold)', 15, renew, () => monthHistory(current, month));
measure('balances at month start and end, after a change (cold)', 15, renew, () => {
  accountBalances(current.accounts, current.transactions, monthRange(month).last);
  accountBalances(current.accounts, current.transactions, monthRange(prev).last);
});
const lookup = lookupOf(doc.accounts, doc.categories);
measure('bookings of the month: first search keystroke (cold lines)', 15, renew, () => filterBookings(current.transactions, month, 'all', 'm', lookup));
measure('bookings of the month: next search keystroke (warm)', 15, keep, () => filterBookings(current.transactions, month, 'all', 'migros 1', lookup), 50);
