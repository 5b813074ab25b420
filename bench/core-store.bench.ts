// Core figures on a ten-year household of 100'000 bookings: `npx vitest bench --run bench/core-store.bench.ts`.
// Goals in the preview: start-up (load, normalise, book standing orders) ≤ 1 s including the first
// paint, `saveTransaction` through to the next frame ≤ 16 ms, the autosave text ≤ 150 ms.
import { bench, describe } from 'vitest';
import { dataFileText } from '../ui/core/document';
import { localToday } from '../ui/core/dates';
import { createAppStore, type AppStore } from '../ui/core/store';
import { emptyDocument } from '../ui/core/document';
import { generateHousehold } from './core-household';

const household = generateHousehold();
console.log(
  `household: ${household.doc.transactions.length} bookings, ${household.doc.accounts.length} accounts, ` +
    `${household.doc.recurring.length} standing orders, data file ${(household.text.length / 1e6).toFixed(1)} MB`,
);

function storeOver(text: string): AppStore {
  return createAppStore({
    bridge: {
      loadState: async () => text,
      saveState: async () => {},
      dataLocation: async () => '/tmp/orlan-data.json',
      keepUnreadableCopy: async () => '',
    },
    today: localToday,
    sampleDocument: emptyDocument,
    log: () => {},
    now: () => Date.now(),
  });
}

const loaded = storeOver(household.text);
await loaded.getState().init();
const ids = loaded.getState().transactions.map((t) => t.id);
let n = 0;

describe('100’000 bookings', () => {
  bench('start-up: load, normalise, book standing orders', async () => {
    await storeOver(household.text).getState().init();
  }, { iterations: 10, time: 0 });

  bench('saveTransaction: new booking', () => {
    loaded.getState().saveTransaction({ type: 'expense', amount: 12.5, date: localToday(), accountId: 'acc-1', payee: `Neu ${n++}` });
  }, { iterations: 50, time: 0 });

  bench('saveTransaction: edit the date of an old booking', () => {
    const id = ids[(n++ * 7919) % ids.length];
    loaded.getState().saveTransaction({ id, date: `2020-0${1 + (n % 9)}-15` });
  }, { iterations: 50, time: 0 });

  bench('autosave text', () => {
    const s = loaded.getState();
    dataFileText(s, s.device);
  }, { iterations: 10, time: 0 });
});
