// The camt half of the statement benchmark, bundled for Chromium: parse and match 20,000 entries.
import { parseCamt } from '../ui/household/statement/camt';
import { proposeBookings } from '../ui/household/statement/match';
import { statementFixture } from './statement-fixture';

(window as unknown as { statementBench: (n: number) => number[] }).statementBench = (n) => {
  const { camt, existing } = statementFixture(n);
  const times: number[] = [];
  for (let i = 0; i < 6; i++) {
    const t0 = performance.now();
    proposeBookings(parseCamt(camt).entries, 'acc', existing, [], [], 'CHF');
    times.push(performance.now() - t0);
  }
  return times.slice(1).sort((a, b) => a - b);
};
