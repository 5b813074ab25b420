// Runs the camt half of the statement benchmark in headless Chromium and prints it beside its goal.
import { readFileSync } from 'node:fs';
import { chromium } from '@playwright/test';

const n = Number(process.env.N ?? 20_000);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage();
  await page.setContent('<!doctype html><title>bench</title>');
  await page.addScriptTag({ content: readFileSync(process.argv[2], 'utf8') });
  const times = await page.evaluate((count) => window.statementBench(count), n);
  const median = times[Math.floor(times.length / 2)];
  console.log(`${'camt parse + match (Chromium)'.padEnd(34)} median ${median.toFixed(0)} ms  goal ≤ 1000 ms  ${median <= 1000 ? 'ok' : 'OVER'}`);
} finally {
  await browser.close();
}
