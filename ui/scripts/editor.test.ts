import { describe, expect, test } from 'vitest';
import { DEFAULT_SCRIPT, functionDocs } from './editor-texts';
import { checkScript } from './editor-status';
import { runScript } from './run-script';
import { sampleCandles } from './sample-candles';

describe('the editor check on the sample candles', () => {
  const sample = sampleCandles(1_800_000_000_000);

  test('the sample is 300 daily bars ending now, the same prices every time', () => {
    expect(sample).toHaveLength(300);
    expect(sample[299].t).toBe(1_800_000_000_000 - 86_400_000);
    expect(sampleCandles(5).map((c) => c.c)).toEqual(sample.map((c) => c.c));
    // bar 0: previous 100, price 100 × (1 + sin 0 × 0.01 + (0 − 6) / 600) = 99
    expect(sample[0]).toEqual({ t: 1_800_000_000_000 - 300 * 86_400_000, o: 100, h: 101, l: 99 * 0.99, c: 99, v: 100_000 });
    expect(sample[16].v).toBe(260_000);
  });

  test('buy(close > open) reports no lines and one signal per bar that closes above its open', () => {
    const up = sample.filter((c) => c.c > c.o).length;
    expect(up).toBeGreaterThan(0);
    expect(checkScript('buy(close > open)', sample)).toEqual({ ok: true, text: `In Ordnung · 0 Linien im Chart, 0 im Fenster, ${up} Signale` });
  });

  test('the default script draws two lines and a pane and signals crossings', () => {
    const r = runScript(DEFAULT_SCRIPT, sample);
    expect(r.overlays.map((o) => [o.label, o.color])).toEqual([
      ['EMA 12', '#c9b48f'],
      ['EMA 26', '#8fa3bf'],
    ]);
    expect(r.panes.map((p) => p.label)).toEqual(['Abstand']);
    expect(r.levels).toEqual([0]);
    const signals = r.buy.filter(Boolean).length + r.sell.filter(Boolean).length;
    expect(signals).toBeGreaterThan(0);
    expect(checkScript(DEFAULT_SCRIPT, sample).text).toBe(`In Ordnung · 2 Linien im Chart, 1 im Fenster, ${signals} Signale`);
  });

  test('a failing script shows its error with the line', () => {
    expect(checkScript('x = 1\nplot(y)', sample)).toEqual({ ok: false, text: 'Zeile 2: Unbekannter Name «y»' });
  });

  test('every function in the documentation exists', () => {
    const names = functionDocs.flatMap((d) =>
      d.signature.includes('(') ? [...d.signature.matchAll(/([a-z_]+)\(/g)].map((m) => m[1]) : d.signature.split(', '),
    );
    expect(names).toContain('nz');
    const missing = names.filter((name) => {
      try {
        runScript(`x = ${name}(close, 5, 5, 5)`, sample);
        return false;
      } catch (e) {
        return (e as Error).message.includes('Unbekannte Funktion');
      }
    });
    expect(missing).toEqual([]);
  });
});
