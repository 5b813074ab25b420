import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test as base, type Page } from '@playwright/test';
import react from '@vitejs/plugin-react';
import { build, preview, type PreviewServer } from 'vite';

// The price chart on its own test page (built once per worker and served on a port of its own),
// drawn from fixed data and compared pixel by pixel with the reference images beside this file.
// UPDATE_CHART_REFERENCES=1 rewrites the references after a deliberate change of the picture.

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const referenceDir = join(here, 'charts-reference');
const PORT = 48710;

const test = base.extend<{ chart: ChartPage }, { chartServer: string }>({
  chartServer: [
    async ({}, use) => {
      const outDir = join(root, 'build/charts-test');
      await build({
        configFile: false,
        logLevel: 'warn',
        root: join(root, 'ui/charts/chart/test-page'),
        base: './',
        plugins: [react()],
        build: { outDir, emptyOutDir: true, target: 'es2022', reportCompressedSize: false },
      });
      const server: PreviewServer = await preview({
        configFile: false,
        logLevel: 'warn',
        root: join(root, 'ui/charts/chart/test-page'),
        build: { outDir },
        preview: { host: '127.0.0.1', port: PORT, strictPort: true },
      });
      await use(`http://127.0.0.1:${PORT}/`);
      await server.close();
    },
    { scope: 'worker', timeout: 120_000 },
  ],
  chart: async ({ page, chartServer }, use) => {
    await use(new ChartPage(page, chartServer));
  },
});

class ChartPage {
  constructor(
    readonly page: Page,
    readonly url: string,
  ) {}

  async open(...names: string[]) {
    await this.page.goto(`${this.url}?case=${names.join(',')}`);
    await this.settle();
  }

  canvas(name?: string) {
    return name ? this.page.locator(`[data-case="${name}"] canvas`) : this.page.locator('canvas');
  }

  /** Fonts loaded and the frames they caused painted. */
  async settle() {
    await this.page.evaluate(async () => {
      await document.fonts.ready;
      for (let k = 0; k < 3; k++) await new Promise((r) => requestAnimationFrame(r));
    });
  }

  async view(): Promise<{ start: number; end: number }> {
    const box = this.page.locator('.price-chart');
    return {
      start: Number(await box.getAttribute('data-view-start')),
      end: Number(await box.getAttribute('data-view-end')),
    };
  }

  /** Mouse position relative to the canvas. */
  async at(x: number, y: number) {
    const b = (await this.canvas().boundingBox())!;
    return { x: b.x + x, y: b.y + y };
  }

  async moveTo(x: number, y: number) {
    const p = await this.at(x, y);
    await this.page.mouse.move(p.x, p.y);
    await this.settle();
  }

  /** Presses at (x, y) on the canvas, moves by (dx, dy) in a few steps and releases. */
  async dragBy(x: number, y: number, dx: number, dy: number, steps = 4) {
    const p = await this.at(x, y);
    await this.page.mouse.move(p.x, p.y);
    await this.page.mouse.down();
    await this.page.mouse.move(p.x + dx, p.y + dy, { steps });
    await this.page.mouse.up();
    await this.settle();
  }

  async wheel(x: number, y: number, deltaY: number, times = 1) {
    await this.moveTo(x, y);
    for (let k = 0; k < times; k++) await this.page.mouse.wheel(0, deltaY);
    await this.settle();
  }

  /** Compares the canvas pixels with the reference image; differing pixels beyond a few fail. */
  async matchesReference(name: string, within?: string) {
    const actual = await this.canvas(within).evaluate((c: HTMLCanvasElement) => c.toDataURL('image/png'));
    const file = join(referenceDir, `${name}.png`);
    if (process.env.UPDATE_CHART_REFERENCES || !existsSync(file)) {
      if (!process.env.UPDATE_CHART_REFERENCES) throw new Error(`reference image ${name}.png is missing`);
      mkdirSync(referenceDir, { recursive: true });
      writeFileSync(file, Buffer.from(actual.split(',')[1], 'base64'));
      return;
    }
    const reference = `data:image/png;base64,${readFileSync(file).toString('base64')}`;
    const result = await this.page.evaluate(
      async ([a, b]) => {
        const pixels = async (src: string) => {
          const img = new Image();
          img.src = src;
          await img.decode();
          const c = document.createElement('canvas');
          c.width = img.width;
          c.height = img.height;
          const ctx = c.getContext('2d')!;
          ctx.drawImage(img, 0, 0);
          return ctx.getImageData(0, 0, c.width, c.height);
        };
        const x = await pixels(a);
        const y = await pixels(b);
        if (x.width !== y.width || x.height !== y.height) return { size: `${x.width}x${x.height} vs ${y.width}x${y.height}`, bad: -1, total: 0 };
        let bad = 0;
        for (let i = 0; i < x.data.length; i += 4) {
          const d = Math.max(
            Math.abs(x.data[i] - y.data[i]),
            Math.abs(x.data[i + 1] - y.data[i + 1]),
            Math.abs(x.data[i + 2] - y.data[i + 2]),
          );
          if (d > 40) bad++;
        }
        return { size: 'same', bad, total: x.width * x.height };
      },
      [actual, reference] as const,
    );
    if (result.size !== 'same' || result.bad > result.total * 0.002) {
      const out = join(root, 'build/e2e/results');
      mkdirSync(out, { recursive: true });
      writeFileSync(join(out, `${name}.actual.png`), Buffer.from(actual.split(',')[1], 'base64'));
    }
    expect(result.size, `${name}: canvas size`).toBe('same');
    expect(result.bad, `${name}: pixels that differ from the reference`).toBeLessThanOrEqual(result.total * 0.002);
  }
}

test.describe('price chart pictures', () => {
  const names = ['candle', 'hollow', 'bar', 'heikin', 'line', 'area', 'log', 'compare', 'intraday', 'networth'];
  test('every chart mode matches its reference', async ({ chart }) => {
    await chart.open(...names);
    for (const name of names) await test.step(name, () => chart.matchesReference(name, name));
  });

  test('crosshair, value tags and legend follow the mouse', async ({ chart }) => {
    await chart.open('candle');
    await chart.moveTo(300, 150);
    await chart.matchesReference('candle-crosshair');
    // Over a pane: the vertical line and the legend, no price tag.
    await chart.moveTo(200, 350);
    await chart.matchesReference('candle-crosshair-pane');
  });

  test('a long history fully zoomed out keeps its shape', async ({ chart }) => {
    for (const name of ['long', 'longline']) {
      await chart.open(name);
      await chart.wheel(300, 100, 100, 40);
      const v = await chart.view();
      expect(v.end - v.start).toBeCloseTo(26_000, 6);
      await chart.matchesReference(`${name}-zoomed-out`);
    }
  });

  test('draws at the device pixel ratio', async ({ browser, chartServer }) => {
    const page = await browser.newPage({ deviceScaleFactor: 2, viewport: { width: 800, height: 600 } });
    const chart = new ChartPage(page, chartServer);
    await chart.open('candle');
    const size = await chart.canvas().evaluate((c: HTMLCanvasElement) => [c.width, c.height, c.clientWidth, c.clientHeight]);
    expect(size).toEqual([1280, 808, 640, 404]);
    await chart.matchesReference('candle-dpr2');
    await page.close();
  });

  test('shows "Keine Kursdaten" without candles', async ({ chart }) => {
    await chart.open('empty');
    await expect(chart.page.getByText('Keine Kursdaten')).toBeVisible();
    await expect(chart.canvas()).toHaveCount(0);
  });
});

test.describe('price chart interaction', () => {
  test('wheel zoom keeps its limits and a double click resets the view', async ({ chart }) => {
    await chart.open('candle');
    expect(await chart.view()).toEqual({ start: 0, end: 164 });
    await chart.wheel(200, 100, -100, 25);
    let v = await chart.view();
    expect(v.end - v.start).toBeCloseTo(10, 6);
    await chart.wheel(200, 100, 100, 28);
    v = await chart.view();
    expect(v.end - v.start).toBeCloseTo(1.3 * 160, 6);
    await chart.page.mouse.dblclick((await chart.at(200, 100)).x, (await chart.at(200, 100)).y);
    await chart.settle();
    expect(await chart.view()).toEqual({ start: 0, end: 164 });
  });

  test('a drag pans the view up to its limits', async ({ chart }) => {
    await chart.open('candle');
    const drag = async (x0: number, x1: number) => {
      const a = await chart.at(x0, 100);
      const b = await chart.at(x1, 100);
      await chart.page.mouse.move(a.x, a.y);
      await chart.page.mouse.down();
      await chart.page.mouse.move(b.x, b.y, { steps: 5 });
      await chart.page.mouse.up();
      await chart.settle();
    };
    const bw = 566 / 164;
    await drag(300, 400);
    let v = await chart.view();
    expect(v.start).toBeCloseTo(-100 / bw, 6);
    expect(v.end - v.start).toBeCloseTo(164, 6);
    // The first bar stops in the middle of the view.
    await drag(50, 560);
    expect(await chart.view()).toEqual({ start: -82, end: 82 });
    // The last bar stops a fifth of the view in from the left.
    for (let k = 0; k < 3; k++) await drag(560, 10);
    v = await chart.view();
    expect(v.start).toBeCloseTo(160 - 0.2 * 164, 6);
  });

  test('new candles keep a zoomed view; another symbol resets it', async ({ chart }) => {
    await chart.open('candle');
    await chart.wheel(300, 100, -100, 6);
    const zoomed = await chart.view();
    await chart.page.evaluate(() => window.chartTest.append());
    await chart.settle();
    expect(await chart.view()).toEqual(zoomed);
    await chart.page.evaluate(() => window.chartTest.setKey('B'));
    await chart.settle();
    expect(await chart.view()).toEqual({ start: 0, end: 165 });
    // An untouched view follows the newest bar.
    await chart.page.evaluate(() => window.chartTest.append());
    await chart.settle();
    expect(await chart.view()).toEqual({ start: 0, end: 166 });
  });

  test('sizes its canvas once on mount, at the width of its container', async ({ chart }) => {
    await chart.page.addInitScript(() => {
      const width = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, 'width')!;
      const sizes: number[] = [];
      Object.assign(window, { canvasWidths: sizes });
      Object.defineProperty(HTMLCanvasElement.prototype, 'width', {
        get: width.get,
        set(this: HTMLCanvasElement, v: number) {
          sizes.push(v);
          width.set!.call(this, v);
        },
        configurable: true,
      });
    });
    await chart.open('candle');
    const box = await chart.page.locator('.price-chart').evaluate((e) => Math.round(e.getBoundingClientRect().width));
    const widths = () => chart.page.evaluate(() => (window as unknown as { canvasWidths: number[] }).canvasWidths);
    // The shown canvas only: the scene is kept in a second one once the mouse is over the chart.
    expect(await widths()).toEqual([box]);
    await chart.moveTo(300, 200);
    expect(await widths()).toEqual([box, box]);
  });

  test('resizes with its container', async ({ chart }) => {
    await chart.open('candle');
    await chart.page.evaluate(() => {
      document.getElementById('root')!.style.width = '500px';
    });
    await chart.settle();
    expect(await chart.canvas().evaluate((c: HTMLCanvasElement) => [c.width, c.clientWidth])).toEqual([500, 500]);
  });

  test('creates, selects, moves and deletes a drawing through the callbacks', async ({ chart }) => {
    await chart.open('drawing');
    const events = () => chart.page.evaluate(() => window.chartTest.events.slice());
    await chart.page.evaluate(() => window.chartTest.setTool('trend'));
    await chart.settle();
    const a = await chart.at(150, 200);
    const b = await chart.at(400, 80);
    await chart.page.mouse.click(a.x, a.y);
    await chart.moveTo(300, 120);
    // Refreshed candles keep the drawing under way.
    await chart.page.evaluate(() => window.chartTest.append());
    await chart.settle();
    await chart.page.mouse.click(b.x, b.y);
    await chart.settle();
    expect(await events()).toEqual(['draw trend 2', 'tool done']);
    // Press on the line: selects it and moves it.
    await chart.dragBy(275, 140, 40, 20, 3);
    expect((await events()).slice(2)).toEqual(['update first']);
    await chart.page.keyboard.press('Delete');
    await chart.settle();
    expect((await events()).slice(3)).toEqual(['delete']);
    expect(await chart.page.evaluate(() => window.chartTest.drawings().length)).toBe(0);
  });
});

test.describe('indicators', () => {
  test('the catalogue indicators draw as overlays, bands and panes', async ({ chart }) => {
    for (const name of ['ind-overlays', 'ind-trend', 'ind-panes']) {
      await chart.open(name);
      await test.step(name, () => chart.matchesReference(name));
    }
  });
});

test.describe('drawing tools', () => {
  const drawings = (chart: ChartPage) => chart.page.evaluate(() => window.chartTest.drawings().map((d) => ({ ...d })));
  const tool = async (chart: ChartPage, id: string) => {
    await chart.page.evaluate((t) => window.chartTest.setTool(t), id);
    await chart.settle();
  };
  const click = async (chart: ChartPage, x: number, y: number) => {
    const p = await chart.at(x, y);
    await chart.page.mouse.click(p.x, p.y);
    await chart.settle();
  };

  const families = ['draw-lines', 'draw-fib', 'draw-shapes', 'draw-measure', 'draw-positions', 'draw-notes'];
  test('every family of drawings matches its reference', async ({ chart }) => {
    for (const name of families) {
      await test.step(name, async () => {
        await chart.open(name);
        if (name === 'draw-lines') {
          // Select the vertical line at bar 100: its handle and the selection colour are in the picture.
          await click(chart, (100.5 * 566) / 164, 250);
        }
        await chart.matchesReference(name);
      });
    }
  });

  test('places points on bar times, snaps with the magnet and ends the tool', async ({ chart }) => {
    await chart.open('tools');
    await tool(chart, 'channel');
    await click(chart, 100, 150);
    await click(chart, 300, 100);
    expect(await drawings(chart)).toEqual([]);
    await click(chart, 200, 60);
    const [channel] = await drawings(chart);
    expect(channel.kind).toBe('channel');
    expect(channel.points).toHaveLength(3);
    const day = 86_400_000;
    for (const q of channel.points) expect((q.t - Date.UTC(2025, 0, 1)) % day).toBe(0);
    expect(await chart.page.evaluate(() => window.chartTest.events.slice(-1))).toEqual(['tool done']);

    // The price scale from two lines placed without the magnet.
    await tool(chart, 'hline');
    await click(chart, 300, 120);
    await tool(chart, 'hline');
    await click(chart, 300, 220);
    const [a, b] = (await drawings(chart)).slice(1).map((d) => d.points[0]);
    const yOf = (p: number) => 120 + ((p - a.p) * 100) / (b.p - a.p);
    const k = await chart.page.evaluate((t) => window.chartTest.candle(t), a.t);
    const prices = [k.o, k.h, k.l, k.c];

    await chart.open('tools&magnet=1');
    await tool(chart, 'hline');
    await click(chart, 300, yOf(k.h) - 5);
    await tool(chart, 'hline');
    await click(chart, 300, Math.min(...prices.map(yOf)) - 30);
    const [near, far] = (await drawings(chart)).map((d) => d.points[0]);
    expect(near).toEqual({ t: k.t, p: k.h });
    expect(prices).not.toContain(far.p);
  });

  test('a long planner from one press; a note from the text field', async ({ chart }) => {
    await chart.open('tools');
    await tool(chart, 'long');
    await click(chart, 300, 150);
    const [long] = await drawings(chart);
    expect(long.kind).toBe('long');
    expect(long.points[1].t).toBe(long.points[0].t + 25 * 86_400_000);
    expect(long.points[1].p).toBeGreaterThan(long.points[0].p);
    expect(long.points[2].p).toBeLessThan(long.points[0].p);

    await tool(chart, 'text');
    await click(chart, 200, 100);
    const field = chart.page.getByPlaceholder('Text eingeben, Enter');
    await expect(field).toBeFocused();
    await field.press('Enter');
    await expect(field).toBeVisible();
    await field.fill('  Widerstand  ');
    // Backspace in the field edits the text and leaves the chart alone.
    await field.press('Backspace');
    await field.press('Enter');
    await expect(field).toHaveCount(0);
    const notes = (await drawings(chart)).filter((d) => d.kind === 'text');
    expect(notes.map((d) => d.text)).toEqual(['Widerstand']);

    await tool(chart, 'text');
    await click(chart, 250, 120);
    await chart.page.keyboard.press('Escape');
    await expect(field).toHaveCount(0);
    expect((await drawings(chart)).filter((d) => d.kind === 'text')).toHaveLength(1);
  });

  test('drags a handle of the selected drawing and moves a drawing by whole bars', async ({ chart }) => {
    await chart.open('tools');
    await tool(chart, 'trend');
    await click(chart, 100, 200);
    await click(chart, 300, 100);
    const [before] = await drawings(chart);
    // Select, then drag its second point.
    await click(chart, 200, 150);
    await chart.dragBy(300, 100, 60, 30);
    const [dragged] = await drawings(chart);
    expect(dragged.points[0]).toEqual(before.points[0]);
    expect(dragged.points[1].t).toBeGreaterThan(before.points[1].t);
    // Move the whole line.
    await chart.dragBy(230, 165, 35, 0);
    const [moved] = await drawings(chart);
    const shift = (moved.points[0].t - dragged.points[0].t) / 86_400_000;
    expect(Number.isInteger(shift) && shift > 0).toBe(true);
    expect((moved.points[1].t - dragged.points[1].t) / 86_400_000).toBe(shift);
  });
});
