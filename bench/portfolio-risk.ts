// Speed of the risk tab and the PDF report on a large book: 300 listed positions with five years of
// daily history. Goals: the risk analysis (correlations included) ≤ 100 ms; a report of 200
// positions with a logo built ≤ 1 s.
import type { Candle } from '../ui/charts/market-types';
import type { Position } from '../ui/core/types';
import { buildClientReport } from '../ui/collab/client-report-pdf';
import { reportRows } from '../ui/portfolio/portfolio-report';
import { analyseRisk, shockScenarios } from '../ui/portfolio/risk';
import type { PositionRow } from '../ui/portfolio/valuation';
import { deflateSync } from 'node:zlib';

const DAY = 86_400_000;
let seed = 7;
const random = () => ((seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31) / 2 ** 31);
const start = Date.UTC(2021, 0, 4);

const rows: PositionRow[] = [];
const histories: Record<string, Candle[]> = {};
for (let i = 0; i < 300; i++) {
  const symbol = `SYM${i}.${i % 3 === 0 ? 'SW' : 'US'}`;
  const candles: Candle[] = [];
  let c = 100;
  for (let d = 0; d < 5 * 365; d++) {
    const t = start + d * DAY;
    if (new Date(t).getUTCDay() % 6 === 0) continue;
    c *= 1 + (random() - 0.5) * 0.04;
    candles.push({ t, o: c, h: c, l: c, c, v: 0 });
  }
  histories[symbol] = candles;
  const position: Position = { id: `p${i}`, symbol, name: `Position ${i} mit langem Namen AG`, type: i % 5 ? 'Common Stock' : 'ETF', currency: i % 3 ? 'USD' : 'CHF', txs: [] };
  const value = 1000 + random() * 50_000;
  rows.push({
    position, kind: 'listed', qty: 10, cost: value * 0.9, avg: 0, multiplier: 1, rate: 1, fxChange: 0, price: c, change: 0,
    value, invested: value * 0.9, pl: value * 0.1, plPct: 0.11, dayChange: 0, fxEffect: 0,
  });
}
const oneYear = Object.fromEntries(Object.entries(histories).map(([k, v]) => [k, v.slice(-253)]));

// A 600 × 200 logo of noise, so the image does not compress away.
const width = 600;
const height = 200;
const raw = Buffer.alloc(height * (1 + width * 3));
for (let i = 0; i < raw.length; i++) raw[i] = i % (1 + width * 3) === 0 ? 0 : Math.floor(random() * 256);
const chunk = (type: string, data: Buffer) => {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  let crc = ~0;
  for (const b of out.subarray(4, 8 + data.length)) {
    crc ^= b;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  out.writeUInt32BE(~crc >>> 0, 8 + data.length);
  return out;
};
const header = Buffer.alloc(13);
header.writeUInt32BE(width, 0);
header.writeUInt32BE(height, 4);
header.set([8, 2, 0, 0, 0], 8);
const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
const logo = `data:image/png;base64,${png.toString('base64')}`;

function measure(name: string, goal: number, rounds: number, run: () => unknown) {
  run();
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    run();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`${name.padEnd(26)} median ${median.toFixed(1)} ms  max ${times[times.length - 1].toFixed(1)} ms  goal ≤ ${goal} ms  ${median <= goal ? 'ok' : 'OVER'}`);
}

console.log(`300 positions, ${histories['SYM0.SW'].length} daily bars each; logo ${(png.length / 1024).toFixed(0)} KB`);
measure('risk analysis + shocks', 100, 20, () => {
  analyseRisk(rows, oneYear, oneYear['SYM1.US']);
  shockScenarios(rows, 'CHF', () => undefined);
});
const total = rows.reduce((s, r) => s + r.value!, 0);
const input = {
  firm: 'Muster Vermögensverwaltung AG', logo, title: 'Vermögensbericht', client: 'Familie Muster', currency: 'CHF', date: new Date(),
  rows: reportRows(rows.slice(0, 200), total), cash: 25_000, invested: total * 0.9,
  series: oneYear['SYM0.SW'].map((c) => ({ t: c.t, v: c.c * 1000 })),
};
measure('PDF report, 200 positions', 1000, 5, () => buildClientReport(input, { tr: (s) => s, locale: 'de-CH' }));
