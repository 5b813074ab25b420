// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../core/store';
import type { PriceChartProps } from './chart/PriceChart';
import { ChartPanel } from './ChartPanel';
import { marketApi } from './market-data';
import type { Candle } from './market-types';

// The canvas chart is replaced by a probe that keeps the properties the panel hands it.
const chartProps: { current: PriceChartProps | null } = { current: null };
vi.mock('./chart/PriceChart', () => ({
  PriceChart: (props: PriceChartProps) => {
    chartProps.current = props;
    return <div className="chart-probe" />;
  },
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
const initial = useAppStore.getState();
const candles: Candle[] = [
  { t: 0, o: 100, h: 101, l: 99, c: 100 },
  { t: 86_400_000, o: 100, h: 111, l: 99, c: 110 },
];

beforeEach(() => {
  vi.useFakeTimers();
  useAppStore.setState({ ...initial, device: { ...initial.device, account: { email: 'a@example.ch' } }, settings: { ...initial.settings } });
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  chartProps.current = null;
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function settle(ms = 0) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
    await Promise.resolve();
  });
  await act(async () => {
    await Promise.resolve();
  });
}

function button(name: string, scope: ParentNode = host): HTMLButtonElement {
  const b = [...scope.querySelectorAll('button')].find((x) => x.textContent?.trim() === name || x.getAttribute('aria-label') === name);
  if (!b) throw new Error(`no button ${name}`);
  return b;
}

const click = (b: HTMLElement) => act(() => b.click());

/** Types into the comparison search and lets its pause pass. */
async function searchCompare(text: string) {
  act(() => {
    const box = host.querySelector<HTMLInputElement>('.compare-search input')!;
    box.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(box, text);
    box.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await settle(220);
}

const group = (label: string) => host.querySelector(`[role=group][aria-label="${label}"]`);

describe('ChartPanel', () => {
  it('hides the range for minute bars, keeps sending it and reloads minute bars every 60 s', async () => {
    const bars = vi.spyOn(marketApi, 'bars').mockResolvedValue({ candles });
    const onState = vi.fn();
    act(() => root.render(<ChartPanel symbol="NESN.SW" onState={onState} />));
    await settle();
    expect(bars).toHaveBeenLastCalledWith('NESN.SW', '1d', '1y');
    click(button('6M', group('Zeitraum')!));
    expect(onState).toHaveBeenLastCalledWith({ interval: '1d', range: '6m' });
    await settle();
    click(button('5m', group('Intervall')!));
    expect(onState).toHaveBeenLastCalledWith({ interval: '5m', range: '6m' });
    expect(group('Zeitraum')).toBeNull();
    await settle();
    expect(bars).toHaveBeenLastCalledWith('NESN.SW', '5m', '6m');
    const calls = bars.mock.calls.length;
    await settle(60_000);
    expect(bars.mock.calls.length).toBe(calls + 1);

    click(button('T', group('Intervall')!));
    await settle();
    const daily = bars.mock.calls.length;
    await settle(180_000);
    expect(bars.mock.calls.length).toBe(daily);
  });

  it('shows the performance, the chart type and the logarithmic flag', async () => {
    vi.spyOn(marketApi, 'bars').mockResolvedValue({ candles, interval: '1d' });
    act(() => root.render(<ChartPanel symbol="NESN.SW" />));
    await settle();
    expect(host.querySelector('.perf')?.textContent).toBe('+10.00 %');
    click(button('Kerzen ▾'));
    click(button('Heikin-Ashi'));
    click(button('LOG'));
    expect(chartProps.current).toMatchObject({ mode: 'heikin', log: true, interval: '1d', mainLabel: 'NESN.SW', height: 440 });
  });

  it('shows the load error in place of the chart', async () => {
    vi.spyOn(marketApi, 'bars').mockRejectedValue(new Error('Server nicht erreichbar.'));
    act(() => root.render(<ChartPanel symbol="NESN.SW" />));
    await settle();
    expect(host.querySelector('.state.error')?.textContent).toBe('Server nicht erreichbar.');
    expect(chartProps.current).toBeNull();
  });

  it('removes an indicator from the list every panel shares', async () => {
    vi.spyOn(marketApi, 'bars').mockResolvedValue({ candles });
    useAppStore.setState({
      settings: {
        ...useAppStore.getState().settings,
        chartIndicators: [
          { id: 'a', type: 'sma', params: [50] },
          { id: 'b', type: 'rsi', params: [14] },
        ],
      },
    });
    act(() => root.render(<ChartPanel symbol="NESN.SW" />));
    await settle();
    click(button('Entfernen', host.querySelector('.chip')!));
    expect(useAppStore.getState().settings.chartIndicators).toEqual([{ id: 'b', type: 'rsi', params: [14] }]);
    expect(chartProps.current?.indicators.map((i) => i.id)).toEqual(['b']);
  });

  it('compares with other titles in percent and turns the drawing tool off', async () => {
    const bars = vi.spyOn(marketApi, 'bars').mockResolvedValue({ candles });
    vi.spyOn(marketApi, 'search').mockResolvedValue([
      { symbol: 'NESN.SW', name: 'Nestlé', type: 'Common Stock', exchange: 'SW', currency: 'CHF' },
      { symbol: 'ROG.SW', name: 'Roche', type: 'Common Stock', exchange: 'SW', currency: 'CHF' },
    ]);
    act(() => root.render(<ChartPanel symbol="NESN.SW" />));
    await settle();
    click(button('TITEL'));
    await searchCompare('R');
    // Picking the panel's own symbol adds nothing; another one is compared.
    click(host.querySelectorAll<HTMLElement>('[role=option]')[0]);
    expect(chartProps.current?.compare).toEqual([]);
    click(button('TITEL'));
    await searchCompare('R');
    click(host.querySelectorAll<HTMLElement>('[role=option]')[1]);
    await settle();
    expect(bars).toHaveBeenCalledWith('ROG.SW', '1d', '1y');
    expect(chartProps.current?.compare?.map((c) => [c.symbol, c.color, c.candles.length])).toEqual([['ROG.SW', '#8fa3bf', 2]]);
    expect(chartProps.current?.drawTool).toBe('none');
    expect(host.querySelector('.footer')?.textContent).toContain('Vergleich in Prozent ab dem ersten sichtbaren Kurs');
    click(button('ROG.SW entfernen'));
    expect(chartProps.current?.compare).toEqual([]);
  });

  it('draws the active alerts of its symbol as price lines', async () => {
    vi.spyOn(marketApi, 'bars').mockResolvedValue({ candles });
    useAppStore.setState({
      alerts: [{ id: 'x', symbol: 'NESN.SW', name: 'Nestlé', condition: 'below', value: 90, active: true, createdAt: '2025-01-01T00:00:00.000Z' }],
    });
    act(() => root.render(<ChartPanel symbol="NESN.SW" />));
    await settle();
    expect(chartProps.current?.levels).toEqual([{ price: 90, label: 'Alarm unter 90' }]);
  });

  it('chooses a drawing tool from its group, shows the hint and switches it off when chosen again', async () => {
    vi.spyOn(marketApi, 'bars').mockResolvedValue({ candles });
    act(() => root.render(<ChartPanel symbol="NESN.SW" />));
    await settle();
    click(button('LINIEN ▾'));
    expect(host.querySelector('[role=menuitem]')?.textContent).toBe('Trendlinie2 Klicks');
    click(button('Trendlinie2 Klicks'));
    expect(chartProps.current?.drawTool).toBe('trend');
    expect(host.querySelector('.hint')?.textContent).toBe('Trendlinie: 2 Punkte in den Chart klicken · Esc bricht ab');
    click(button('LINIEN ▾'));
    click(button('Trendlinie2 Klicks'));
    expect(chartProps.current?.drawTool).toBe('none');
    expect(host.querySelector('.hint')).toBeNull();
    click(button('LINIEN ▾'));
    click(button('Horizontale Linie1 Klick'));
    expect(host.querySelector('.hint')?.textContent).toBe('Horizontale Linie: in den Chart klicken · Esc bricht ab');
    // A finished drawing is kept for the symbol and switches the tool off.
    act(() => chartProps.current?.onDraw?.({ id: 'd1', kind: 'hline', points: [{ t: 0, p: 100 }] }));
    act(() => chartProps.current?.onToolDone?.());
    expect(useAppStore.getState().drawings['NESN.SW']).toEqual([{ id: 'd1', kind: 'hline', points: [{ t: 0, p: 100 }] }]);
    expect(chartProps.current?.drawTool).toBe('none');
    click(button('Alle Zeichnungen löschen'));
    expect(useAppStore.getState().drawings['NESN.SW']).toEqual([]);
  });

  it('offers no drawing tools while comparison symbols are shown', async () => {
    vi.spyOn(marketApi, 'bars').mockResolvedValue({ candles });
    vi.spyOn(marketApi, 'search').mockResolvedValue([{ symbol: 'ROG.SW', name: 'Roche', type: 'Common Stock', exchange: 'SW', currency: 'CHF' }]);
    act(() => root.render(<ChartPanel symbol="NESN.SW" />));
    await settle();
    click(button('TITEL'));
    await searchCompare('R');
    click(host.querySelector<HTMLElement>('[role=option]')!);
    expect(button('LINIEN ▾').disabled).toBe(true);
    expect(button('FIBONACCI ▾').disabled).toBe(true);
  });

  it('adds an indicator from the dialog and changes its parameters', async () => {
    vi.spyOn(marketApi, 'bars').mockResolvedValue({ candles });
    useAppStore.setState({ settings: { ...useAppStore.getState().settings, chartIndicators: [] } });
    act(() => root.render(<ChartPanel symbol="NESN.SW" />));
    await settle();
    click(button('INDIKATOREN 0'));
    expect(document.body.textContent).toContain('Noch keine Indikatoren.');
    const entry = [...document.querySelectorAll<HTMLButtonElement>('.ip-entry')].find((b) => b.textContent?.startsWith('Bollinger-Bänder'))!;
    click(entry);
    const stored = () => useAppStore.getState().settings.chartIndicators as { type: string; params: number[] }[];
    expect(stored().map((i) => [i.type, i.params])).toEqual([['bb', [20, 2]]]);
    const field = document.querySelectorAll<HTMLInputElement>('.ip-param input')[1];
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, '2.5');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(stored()[0].params).toEqual([20, 2.5]);
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, '-1');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(stored()[0].params).toEqual([20, 2.5]);
    expect(host.querySelector('.chip')?.textContent).toBe('Bollinger-Bänder 20 2.5');
  });
});
