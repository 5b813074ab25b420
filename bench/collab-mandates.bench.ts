// Opening the client mandates list with 500 mandates of 10 positions each: every record's key
// unwrapped, name and content decrypted and parsed, every mandate valued and the list searched.
// The service is the in-memory stand-in, so the figure is the device's own work. Goal: ≤ 300 ms.
//   npx vitest bench --run bench/collab-mandates.bench.ts
import { afterAll, bench, describe } from 'vitest';
import type { Quote } from '../ui/charts/market-types';
import type { Position } from '../ui/core/types';
import { clientOf, fakeChatService } from '../ui/collab/fake-collab-service';
import { createMandatesOps, filterMandates, newMandateData, valueMandate } from '../ui/collab/mandates';
import { createOrganisationOps } from '../ui/collab/organisation';

const MANDATES = 500;
const service = fakeChatService();
const anna = await clientOf(service, 'anna');
const orgOps = createOrganisationOps(anna.api, anna.keyring);
await orgOps.createOrg('Muster Vermögensverwaltung AG');
const org = (await anna.api.getOrg())!;
const ops = createMandatesOps(anna.api, anna.keyring);

const quotes = new Map<string, Quote>();
const positions = (m: number): Position[] =>
  Array.from({ length: 10 }, (_, i) => {
    const symbol = `SYM${(m * 7 + i) % 300}.SW`;
    quotes.set(symbol, { symbol, price: 100 + i, change: 1, changePct: 1, prevClose: 99 + i, currency: 'CHF', time: 0 });
    return { id: `${m}-${i}`, symbol, name: symbol, type: 'Common Stock', currency: 'CHF', txs: [{ id: `${m}-${i}-1`, date: '2025-03-03', type: 'buy', quantity: 10 + i, price: 90, fee: 5 }] };
  });
for (let m = 0; m < MANDATES; m++) {
  const name = `Mandant ${m}`;
  await ops.createMandate(org, name, { ...newMandateData({ name, number: `K-${m}`, advisor: 'Anna' }), positions: positions(m), cash: 1000 }, [{ userId: 'anna', role: 'manager' }]);
}

const runs: number[] = [];
describe('client mandates', () => {
  bench(
    `open the list of ${MANDATES} mandates`,
    async () => {
      anna.keyring.clear();
      const started = performance.now();
      const list = await ops.listMandates(org);
      const totals = list.map((m) => valueMandate(m.data.positions, m.data.client.currency, quotes, m.data.cash).total);
      const shown = filterMandates(list, 'mandant 4');
      runs.push(performance.now() - started);
      if (list.length !== MANDATES || totals.some((t) => !(t > 0)) || shown.length === 0) throw new Error('unexpected list');
    },
    { iterations: 5, time: 0 },
  );
  afterAll(() => {
    const sorted = [...runs].sort((a, b) => a - b);
    console.log(`mandate list, ${MANDATES} mandates opened, decrypted and valued: median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms (goal ≤ 300 ms)`);
  });
});
