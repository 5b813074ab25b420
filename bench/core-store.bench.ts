// Core figures on a ten-year household of 100'000 bookings:
//   npx vitest bench --run bench/core-store.bench.ts
// Goals in the preview: start-up (load, normalise, book standing orders) ≤ 1 s including the first
// paint, `saveTransaction` through to the next frame ≤ 16 ms, the autosave text ≤ 150 ms. The first
// paint and the frame are measured in the browser preview; these are the store's own parts.
import { bench, describe } from 'vitest';
import { withBookings } from '../ui/core/booking-order';
import { localToday } from '../ui/core/dates';
import { dataFileText, emptyDocument, normalizeDocument } from '../ui/core/document';
import { createAppStore, type AppStore } from '../ui/core/store';
import { bookDueStandingOrders } from '../ui/household/standing-orders';
import { generateHousehold } from './core-household';

const household = generateHousehold();

function storeOver(text: string, saved: () => void = () => {}): AppStore {
  return createAppStore({
    bridge: {
      loadState: async () => text,
      saveState: async () => saved(),
      dataLocation: async () => '/tmp/orlan-data.json',
      keepUnreadableCopy: async () => '',
    },
    today: localToday,
    sampleDocument: emptyDocument,
    log: () => {},
    now: () => Date.now(),
  });
}

// Wall time, and in brackets the CPU time the process spent: on a busy shared machine the CPU time
// is the better guess of the wall time on an idle one.
let cpu0 = process.cpuUsage();
const start = () => {
  cpu0 = process.cpuUsage();
  return performance.now();
};
const ms = (t0: number) => {
  const wall = performance.now() - t0;
  const used = process.cpuUsage(cpu0);
  return `${wall.toFixed(1)} ms (cpu ${((used.user + used.system) / 1000).toFixed(1)} ms)`;
};

// One cold pass, step by step, as at a real start-up.
{
  let t = start();
  const raw: unknown = JSON.parse(household.text);
  const parse = ms(t);
  t = start();
  const doc = normalizeDocument(raw);
  const normalise = ms(t);
  t = start();
  const run = bookDueStandingOrders(doc.recurring, localToday());
  withBookings(run.bookings, doc.transactions);
  const book = ms(t);
  t = start();
  const store = storeOver(household.text);
  await store.getState().init();
  const init = ms(t);
  const s = store.getState();
  t = start();
  dataFileText(s, s.device);
  const firstSave = ms(t);
  console.log(
    [
      `household: ${household.doc.transactions.length} bookings, ${household.doc.accounts.length} accounts, ` +
        `${household.doc.recurring.length} standing orders, data file ${(household.text.length / 1e6).toFixed(1)} MB`,
      `cold start-up: parse ${parse}, normalise ${normalise}, book ${run.bookings.length} due executions ${book}; whole init ${init}`,
      `first autosave text after start-up (nothing remembered yet): ${firstSave}`,
    ].join('\n'),
  );
  store.getState().saveTransaction({ type: 'expense', amount: 1, date: localToday(), accountId: 'acc-1' });
  t = start();
  dataFileText(store.getState(), s.device);
  console.log(`autosave text after one new booking: ${ms(t)}`);

  // Every autosave makes one new text of the document's size; what that alone costs depends on how
  // fast the machine hands out fresh memory (virtual machines can be slow at it).
  t = start();
  const fresh = Buffer.alloc(household.text.length, 1);
  const faulted = ms(t);
  t = start();
  fresh.fill(2);
  console.log(`memory here: ${(fresh.length / 1e6).toFixed(0)} MB fresh ${faulted}, the same again ${ms(t)}`);

  // A saved booking is written at once: the action and the autosave it runs are one block of the
  // page thread (the host's own copy of the text is not part of it here).
  const blocks: { wall: number; cpu: number }[] = [];
  let sent = 0;
  const written = storeOver(household.text, () => sent++);
  await written.getState().init();
  written.flushAutosave();
  for (let i = 0; i < 10; i++) {
    const ids = written.getState().transactions;
    const cpu = process.cpuUsage();
    const t0 = performance.now();
    if (i % 2 === 0) written.getState().saveTransaction({ type: 'expense', amount: 2 + i, date: localToday(), accountId: 'acc-1' });
    else written.getState().saveTransaction({ id: ids[(i * 7919) % ids.length].id, amount: 3 + i });
    const used = process.cpuUsage(cpu);
    blocks.push({ wall: performance.now() - t0, cpu: (used.user + used.system) / 1000 });
  }
  blocks.sort((a, b) => a.wall - b.wall);
  const shown = (b: { wall: number; cpu: number }) => `${b.wall.toFixed(1)} ms (cpu ${b.cpu.toFixed(1)} ms)`;
  console.log(
    `one booking saved and written (new or changed, ${sent - 1} writes): median ${shown(blocks[5])}, ` +
      `longest ${shown(blocks[9])} of page thread (goal: no block over 50 ms)`,
  );
}

const loaded = storeOver(household.text);
await loaded.getState().init();
const ids = loaded.getState().transactions.map((t) => t.id);
let n = 0;

describe('100’000 bookings', () => {
  bench('start-up: load, normalise, book standing orders', async () => {
    await storeOver(household.text).getState().init();
  }, { iterations: 5, time: 0 });

  bench('saveTransaction: new booking', () => {
    loaded.getState().saveTransaction({ type: 'expense', amount: 12.5, date: localToday(), accountId: 'acc-1', payee: `Neu ${n++}` });
  }, { iterations: 50, time: 0 });

  bench('saveTransaction: move an old booking to another date', () => {
    const id = ids[(n++ * 7919) % ids.length];
    loaded.getState().saveTransaction({ id, date: `2020-0${1 + (n % 9)}-15` });
  }, { iterations: 50, time: 0 });

  bench('autosave text after a new booking', () => {
    loaded.getState().saveTransaction({ type: 'income', amount: 1, date: localToday(), accountId: 'acc-2' });
    const s = loaded.getState();
    dataFileText(s, s.device);
  }, { iterations: 20, time: 0 });
});
