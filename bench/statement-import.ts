// A statement of 20,000 entries matched against a household of 20,000 bookings: the CSV read and
// the confirmation into the store, in Node. Goals: parse + match ≤ 1 s, confirm ≤ 300 ms. The camt
// file is read in Chromium (statement-import-page.ts), whose XML parser the window also has.
import { emptyDocument } from '../ui/core/document';
import { createAppStore } from '../ui/core/store';
import { detectCsv, parseStatementCsv } from '../ui/household/statement/csv';
import { proposeBookings } from '../ui/household/statement/match';
import { statementFixture } from './statement-fixture';

const N = Number(process.env.N ?? 20_000);
const { csv, existing } = statementFixture(N);

function time(name: string, goal: number, run: () => unknown) {
  run();
  const times: number[] = [];
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    run();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const median = times[2];
  console.log(`${name.padEnd(34)} median ${median.toFixed(0)} ms  goal ≤ ${goal} ms  ${median <= goal ? 'ok' : 'OVER'}`);
}

console.log(`${N} statement entries against ${N} bookings`);
time('CSV detect + parse + match', 1000, () => {
  const guess = detectCsv(csv, 'utf-8');
  return proposeBookings(parseStatementCsv(csv, guess.format, 'CHF').entries, 'acc', existing, [], [], 'CHF');
});
const proposed = proposeBookings(parseStatementCsv(csv, detectCsv(csv, 'utf-8').format, 'CHF').entries, 'acc', [], [], [], 'CHF');
const bookings = proposed.map((p) => ({ type: p.type, amount: p.amount, date: p.entry.date, accountId: 'acc', payee: p.entry.counterparty, bankRef: p.entry.bankRef }));
time('confirm into the store', 300, () => {
  const store = createAppStore({
    bridge: { loadState: async () => null, saveState: async () => {}, dataLocation: async () => '', keepUnreadableCopy: async () => '' },
    today: () => '2026-12-14',
    sampleDocument: emptyDocument,
    log: () => {},
    now: () => 0,
  });
  store.setState({ transactions: existing, loaded: true });
  return store.getState().importStatement({ id: 'i', fileName: 'f', accountId: 'acc', bookings });
});
