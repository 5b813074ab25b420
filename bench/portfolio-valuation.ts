// Speed of the portfolio engines on a large book: 100 positions with 50 entries each over five
// years of daily history. Goals: valuePositions ≤ 5 ms, portfolioValueSeries ≤ 50 ms.
import type { Candle, Quote } from '../ui/charts/market-types';
import type { Position, PositionTx } from '../ui/core/types';
import { portfolioValueSeries } from '../ui/portfolio/value-series';
import { valuePositions } from '../ui/portfolio/valuation';

const DAY = 86_400_000;
let seed = 42;
const random = () => ((seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31) / 2 ** 31);
const start = Date.UTC(2021, 0, 4);
const dayText = (t: number) => new Date(t).toISOString().slice(0, 10);

const currencies = ['CHF', 'USD', 'EUR', 'GBP'];
const positions: Position[] = [];
const histories: Record<string, Candle[]> = {};
const quotes = new Map<string, Quote>();
for (let i = 0; i < 100; i++) {
  const symbol = `SYM${i}.US`;
  const currency = currencies[i % 4];
  const kind = i % 10 === 0 ? 'option' : i % 10 === 1 ? 'manual' : 'listed';
  const txs: PositionTx[] = [];
  for (let k = 0; k < 50; k++) {
    const date = dayText(start + Math.floor(random() * 1800) * DAY);
    txs.push({ id: `${i}-${k}`, date, type: k % 4 === 3 ? 'sell' : 'buy', quantity: 1 + Math.floor(random() * 20), price: 50 + random() * 100, fee: 5 });
  }
  txs.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  const p: Position = { id: `p${i}`, symbol, name: symbol, type: 'Common Stock', currency, txs };
  const candles: Candle[] = [];
  let c = 100;
  for (let d = 0; d < 5 * 365; d++) {
    const t = start + d * DAY + 21 * 3_600_000;
    if (new Date(t).getUTCDay() % 6 === 0) continue; // weekends
    c *= 1 + (random() - 0.5) * 0.04;
    candles.push({ t, o: c, h: c, l: c, c, v: 0 });
  }
  histories[symbol] = candles;
  quotes.set(symbol, { symbol, price: c, change: c * 0.01, changePct: 1, prevClose: c * 0.99, currency, time: 0 });
  if (kind === 'option') positions.push({ ...p, symbol: `OPT${i}`, type: 'Option', option: { underlying: symbol, right: 'call', strike: 100, expiry: '2027-06-30', multiplier: 100 } });
  else if (kind === 'manual') positions.push({ ...p, manualPrice: 120 });
  else positions.push(p);
}
for (const ccy of currencies.slice(1)) quotes.set(`${ccy}CHF.FOREX`, { symbol: `${ccy}CHF.FOREX`, price: 0.9, change: 0, changePct: 0.2, prevClose: 0.9, currency: 'CHF', time: 0 });
const rates = { CHF: 1, USD: 0.9, EUR: 0.95, GBP: 1.1 };
const oneYear = Object.fromEntries(Object.entries(histories).map(([k, v]) => [k, v.slice(-252)]));

function measure(name: string, goal: number, run: () => unknown) {
  for (let i = 0; i < 5; i++) run(); // warm up
  const times: number[] = [];
  for (let i = 0; i < 30; i++) {
    // Fresh copies of the entry lists, so no per-list cache from an earlier round is reused.
    for (let j = 0; j < positions.length; j++) positions[j] = { ...positions[j], txs: positions[j].txs.slice() };
    const t0 = performance.now();
    run();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const worst = times[times.length - 1];
  console.log(`${name.padEnd(22)} median ${median.toFixed(2)} ms  max ${worst.toFixed(2)} ms  goal ≤ ${goal} ms  ${median <= goal ? 'ok' : 'OVER'}`);
}

console.log(`100 positions × 50 entries, ${histories['SYM0.US'].length} daily bars per symbol`);
measure('valuePositions', 5, () => valuePositions({ positions, currency: 'CHF', quotes, underlyingHistories: oneYear }));
measure('portfolioValueSeries', 50, () => portfolioValueSeries(positions, rates, histories));
