// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { marketApi, type SearchResult } from '../../charts/market-data';
import { hostBridge } from '../../core/bridge';
import { NewsList } from './NewsList';
import { SecuritySearch } from './SecuritySearch';
import { QuoteChange, SignedPercent } from './changes';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;

beforeEach(() => {
  vi.useFakeTimers();
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const result = (symbol: string, name = symbol): SearchResult => ({
  symbol, name, type: 'Common Stock', exchange: 'SW', currency: 'CHF',
});

function input(): HTMLInputElement {
  return host.querySelector('input')!;
}

function type(text: string) {
  const el = input();
  act(() => {
    el.focus();
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    setter.call(el, text);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function key(k: string, init: KeyboardEventInit = {}, target: EventTarget = input()) {
  act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...init }));
  });
}

async function settle(ms = 220) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
    await Promise.resolve();
  });
  await act(async () => {
    await Promise.resolve();
  });
}

function rows(): string[] {
  return [...host.querySelectorAll('[role=option] .symbol')].map((e) => e.textContent ?? '');
}

function activeRow(): string | undefined {
  return host.querySelector('[role=option][aria-selected=true] .symbol')?.textContent ?? undefined;
}

describe('SecuritySearch', () => {
  it('waits 220 ms of typing pause and sends the trimmed query once', async () => {
    const search = vi.spyOn(marketApi, 'search').mockResolvedValue([result('NESN.SW', 'Nestlé SA')]);
    act(() => root.render(<SecuritySearch onPick={() => undefined} />));
    type('Nes');
    await settle(100);
    type(' Nestlé ');
    await settle(219);
    expect(search).not.toHaveBeenCalled();
    await settle(1);
    expect(search.mock.calls).toEqual([['Nestlé']]);
    expect(rows()).toEqual(['NESN.SW']);
    expect(host.textContent).toContain('Aktie · SW · CHF');
  });

  it('sends nothing for blanks and empties the list at once', async () => {
    const search = vi.spyOn(marketApi, 'search').mockResolvedValue([result('NESN.SW')]);
    act(() => root.render(<SecuritySearch onPick={() => undefined} />));
    type('nes');
    await settle();
    expect(rows()).toHaveLength(1);
    type('   ');
    expect(rows()).toHaveLength(0);
    await settle(1000);
    expect(search).toHaveBeenCalledTimes(1);
  });

  it('never lets the answer to an older query replace the results of a newer one', async () => {
    let release!: (r: SearchResult[]) => void;
    vi.spyOn(marketApi, 'search').mockImplementation((q) =>
      q === 'ro' ? new Promise((resolve) => (release = resolve)) : Promise.resolve([result('ROG.SW')]),
    );
    act(() => root.render(<SecuritySearch onPick={() => undefined} />));
    type('ro');
    await settle();
    type('rog');
    await settle();
    expect(rows()).toEqual(['ROG.SW']);
    await act(async () => release([result('ROK.US'), result('ROP.US')]));
    expect(rows()).toEqual(['ROG.SW']);
  });

  it('moves the highlight within the list, picks with Enter and clears itself', async () => {
    vi.spyOn(marketApi, 'search').mockResolvedValue([result('A.SW'), result('B.SW'), result('C.SW')]);
    const picked: SearchResult[] = [];
    act(() => root.render(<SecuritySearch onPick={(r) => picked.push(r)} />));
    type('x');
    await settle();
    expect(activeRow()).toBe('A.SW');
    key('ArrowUp');
    expect(activeRow()).toBe('A.SW');
    key('ArrowDown');
    key('ArrowDown');
    key('ArrowDown');
    expect(activeRow()).toBe('C.SW');
    key('ArrowUp');
    key('Enter');
    expect(picked.map((r) => r.symbol)).toEqual(['B.SW']);
    expect(input().value).toBe('');
    expect(rows()).toEqual([]);
  });

  it('does nothing on Enter without results', async () => {
    vi.spyOn(marketApi, 'search').mockResolvedValue([]);
    const onPick = vi.fn();
    act(() => root.render(<SecuritySearch onPick={onPick} />));
    type('zzz');
    await settle();
    key('Enter');
    expect(onPick).not.toHaveBeenCalled();
  });

  it('shows a failed search as its error text above the unchanged list', async () => {
    const search = vi.spyOn(marketApi, 'search').mockResolvedValue([result('NESN.SW')]);
    act(() => root.render(<SecuritySearch onPick={() => undefined} />));
    type('nes');
    await settle();
    search.mockRejectedValue(new Error('Server nicht erreichbar.'));
    type('nest');
    await settle();
    expect(host.querySelector('.error')?.textContent).toBe('Server nicht erreichbar.');
    expect(rows()).toEqual(['NESN.SW']);
  });

  it('focuses on Ctrl+K or Cmd+K only with the hotkey on', () => {
    act(() => root.render(<SecuritySearch onPick={() => undefined} hotkey />));
    expect(host.textContent).toContain('CTRL K');
    key('K', { ctrlKey: true }, window);
    expect(document.activeElement).toBe(input());
    act(() => input().blur());
    key('k', { metaKey: true }, window);
    expect(document.activeElement).toBe(input());
    act(() => root.render(<SecuritySearch onPick={() => undefined} />));
    act(() => input().blur());
    key('k', { ctrlKey: true }, window);
    expect(document.activeElement).not.toBe(input());
  });
});

describe('NewsList', () => {
  const item = (link: string | undefined, title = 'Nestlé legt zu') => ({
    title, link, date: '2026-12-09T10:15:00.000Z', source: 'Demo', symbols: ['NESN.SW', 'A', 'B', 'C'],
  });

  it('links only http and https, opening them through the host bridge', () => {
    const open = vi.spyOn(hostBridge, 'openUrl').mockResolvedValue(undefined);
    act(() => root.render(<NewsList items={[item('https://news.example.com/1'), item('javascript:alert(1)'), item(undefined)]} />));
    const links = host.querySelectorAll('a');
    expect(links).toHaveLength(1);
    expect(links[0].getAttribute('rel')).toContain('noreferrer');
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    act(() => {
      links[0].dispatchEvent(click);
    });
    expect(click.defaultPrevented).toBe(true);
    expect(open).toHaveBeenCalledWith('https://news.example.com/1');
    expect(host.querySelectorAll('.news-row')).toHaveLength(3);
  });

  it('shows service texts as text, never as markup', () => {
    act(() => root.render(<NewsList items={[item('https://x.example', '<img src=x onerror=alert(1)>Titel')]} />));
    expect(host.querySelector('img')).toBeNull();
    expect(host.querySelector('.news-title')?.textContent).toBe('<img src=x onerror=alert(1)>Titel');
    expect(host.querySelector('.news-sub')?.textContent).toBe('Demo · NESN.SW, A, B');
  });

  it.each([
    [true, 'Lade News …'],
    [false, 'Keine aktuellen Meldungen.'],
  ])('without items while loading=%s says %s', (loading, text) => {
    act(() => root.render(<NewsList items={[]} loading={loading} />));
    expect(host.textContent).toBe(text);
  });
});

describe('change displays', () => {
  it.each([
    [{ changePct: 1.234 }, '+1.23 %', 'tone-up'],
    [{ changePct: 0 }, '+0.00 %', 'tone-up'],
    [{ changePct: -0.5 }, '\u22120.50 %', 'tone-down'],
    [null, '\u2013', 'tone-muted'],
  ])('QuoteChange %j shows %s', (quote, text, tone) => {
    act(() => root.render(<QuoteChange quote={quote} />));
    expect(host.textContent).toBe(text);
    expect(host.firstElementChild?.className).toBe(tone);
  });

  it.each([
    [0.0123, 2, '+1.23 %', 'tone-up'],
    [-0.05, 1, '\u22125.0 %', 'tone-down'],
    [Number.NaN, 2, '\u2013', 'tone-muted'],
  ])('SignedPercent %s with %s decimals shows %s', (value, decimals, text, tone) => {
    act(() => root.render(<SignedPercent value={value} decimals={decimals} />));
    expect(host.textContent).toBe(text);
    expect(host.firstElementChild?.className).toBe(tone);
  });
});
