// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useAppStore } from '../../core/store';
import type { Position } from '../../core/types';
import { ManualPositionForm } from './manual-position-form';
import { PositionTxForm } from './position-tx-form';

// The security search asks the market service; here a picked result is simply given.
vi.mock('../../markets/widgets/SecuritySearch', () => ({
  SecuritySearch: ({ onPick }: { onPick: (r: { symbol: string; name: string; type: string; exchange: string; currency: string }) => void }) => (
    <button type="button" data-testid="pick" onClick={() => onPick({ symbol: 'NVDA.US', name: 'NVIDIA', type: 'Common Stock', exchange: 'US', currency: '' })}>
      pick
    </button>
  ),
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLDivElement;
const initial = useAppStore.getState();

beforeEach(() => {
  useAppStore.setState({ ...initial, positions: [], toasts: [] }, true);
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  document.body.innerHTML = '';
});

function render(node: React.ReactNode) {
  act(() => root.render(node));
}

/** The control inside the labelled field with this label. */
function field(label: string): HTMLInputElement | HTMLSelectElement {
  const labels = [...document.querySelectorAll('label')].filter((l) => l.querySelector('span')?.textContent === label);
  expect(labels, label).toHaveLength(1);
  return labels[0].querySelector('input, select')!;
}

function type(el: HTMLInputElement | HTMLSelectElement, value: string) {
  const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(el, value);
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}

function button(text: string): HTMLButtonElement {
  const b = [...document.querySelectorAll('button')].find((x) => x.textContent === text);
  expect(b, text).toBeDefined();
  return b as HTMLButtonElement;
}

function click(el: HTMLElement) {
  act(() => el.click());
}

const toasts = () => useAppStore.getState().toasts.map((t) => t.text);

describe('PositionTxForm', () => {
  test('records a buy with the app’s own number forms and closes', () => {
    const onClose = vi.fn();
    render(<PositionTxForm open onClose={onClose} symbol="NESN.SW" name="Nestlé" type="Common Stock" currency="CHF" price={101.123456} />);
    expect(document.body.textContent).toContain('NESN.SW erfassen');
    expect(document.body.textContent).toContain('Kestrel führt keine Aufträge an einer Börse aus.');
    expect(field('Preis (CHF)').value).toBe('101.1235');
    expect(field('Gebühren (CHF)').value).toBe('0');
    expect(document.activeElement).toBe(field('Anzahl'));
    expect(button('Speichern').disabled).toBe(true);
    type(field('Anzahl'), "1'000");
    type(field('Gebühren (CHF)'), '12,5');
    click(button('Speichern'));
    const [p] = useAppStore.getState().positions;
    expect(p).toMatchObject({ symbol: 'NESN.SW', name: 'Nestlé', type: 'Common Stock', currency: 'CHF' });
    expect(p.txs).toHaveLength(1);
    expect(p.txs[0]).toMatchObject({ type: 'buy', quantity: 1000, price: 101.1235, fee: 12.5 });
    expect(toasts()).toEqual(['Kauf erfasst']);
    expect(onClose).toHaveBeenCalled();
  });

  test.each([['1,000.5'], ['0'], ['abc'], ['']])('quantity %j keeps Speichern disabled and writes nothing', (q) => {
    render(<PositionTxForm open onClose={() => {}} symbol="A" name="A" type="ETF" currency="USD" />);
    type(field('Preis (USD)'), '10');
    type(field('Anzahl'), q);
    expect(button('Speichern').disabled).toBe(true);
    click(button('Speichern'));
    expect(useAppStore.getState().positions).toEqual([]);
  });

  test('a sell goes to onSave when given, not to the store', () => {
    const onSave = vi.fn();
    render(<PositionTxForm open onClose={() => {}} symbol="AAPL.US" name="Apple" type="Common Stock" currency="USD" onSave={onSave} />);
    click(button('Verkauf'));
    type(field('Anzahl'), '3');
    type(field('Preis (USD)'), '1’234.50');
    type(field('Gebühren (USD)'), '');
    click(button('Speichern'));
    expect(onSave).toHaveBeenCalledWith(
      { symbol: 'AAPL.US', name: 'Apple', type: 'Common Stock', currency: 'USD' },
      expect.objectContaining({ type: 'sell', quantity: 3, price: 1234.5, fee: 0 }),
    );
    expect(useAppStore.getState().positions).toEqual([]);
    expect(toasts()).toEqual(['Verkauf erfasst']);
  });
});

describe('ManualPositionForm', () => {
  test('records a private investment with its slug, quantity 1 at the invested amount', () => {
    render(<ManualPositionForm open onClose={() => {}} />);
    expect(document.body.textContent).toContain('Option oder private Anlage');
    expect(button('Speichern').disabled).toBe(true);
    type(field('Bezeichnung'), 'Fonds (II) 2024');
    type(field('Art'), 'Private Debt');
    type(field('Währung'), 'EUR');
    type(field('Datum'), '2024-05-01');
    type(field('Investiert'), "250'000");
    type(field('Aktuelle Bewertung'), '262’500.50');
    click(button('Speichern'));
    const [p] = useAppStore.getState().positions;
    expect(p).toMatchObject({ symbol: 'FONDS-II-2024', name: 'Fonds (II) 2024', type: 'Private Debt', currency: 'EUR', manualPrice: 262500.5 });
    expect(p.txs).toEqual([{ id: expect.any(String), date: '2024-05-01', type: 'buy', quantity: 1, price: 250000, fee: 0 }]);
    expect(p.txs[0].id).not.toBe('');
    expect(toasts()).toEqual(['Position erfasst']);
  });

  test('records a written put on a picked underlying, currency USD when the result has none', () => {
    render(<ManualPositionForm open onClose={() => {}} />);
    click(button('Option'));
    click(document.querySelector<HTMLButtonElement>('[data-testid="pick"]')!);
    expect(document.body.textContent).toContain('NVDA.US');
    expect(button('Ändern')).toBeDefined();
    type(field('Art'), 'put');
    type(field('Strike'), '12,5');
    type(field('Verfall'), '2027-06-18');
    type(field('Kontrakte'), '-2');
    type(field('Prämie je Aktie'), '1.35');
    expect(field('Multiplikator').value).toBe('100');
    click(button('Speichern'));
    const [p] = useAppStore.getState().positions;
    expect(p.symbol).toBe('NVDA-P12.5-2027-06-18');
    expect(p.name).toMatch(/^NVDA Put 12\.5 · \S+ 27$/);
    expect(p).toMatchObject({ type: 'Option', currency: 'USD', option: { underlying: 'NVDA.US', right: 'put', strike: 12.5, expiry: '2027-06-18', multiplier: 100 } });
    expect(p.txs[0]).toMatchObject({ type: 'buy', quantity: -2, price: 1.35, fee: 0 });
  });

  test('"Ändern" clears the underlying and the option is invalid without one', () => {
    render(<ManualPositionForm open onClose={() => {}} />);
    click(button('Option'));
    click(document.querySelector<HTMLButtonElement>('[data-testid="pick"]')!);
    type(field('Strike'), '200');
    type(field('Verfall'), '2027-06-18');
    expect(button('Speichern').disabled).toBe(false);
    click(button('Ändern'));
    expect(button('Speichern').disabled).toBe(true);
  });

  test('editing a private investment replaces name, kind, currency and price; date and invested stay read-only', () => {
    const pos: Position = {
      id: 'p1', symbol: 'FONDS', name: 'Fonds', type: 'Private Equity', currency: 'CHF', manualPrice: 100,
      txs: [{ id: 't1', date: '2023-02-01', type: 'buy', quantity: 1, price: 80, fee: 0 }],
    };
    useAppStore.setState({ positions: [pos] });
    render(<ManualPositionForm open onClose={() => {}} edit={pos} />);
    expect(document.body.textContent).toContain('Position bearbeiten');
    expect(document.body.textContent).not.toContain('Private Anlage');
    expect((field('Datum') as HTMLInputElement).readOnly).toBe(true);
    expect(field('Investiert').value).toBe('80');
    type(field('Bezeichnung'), '  Fonds neu ');
    type(field('Aktuelle Bewertung'), '1’050');
    click(button('Speichern'));
    expect(useAppStore.getState().positions[0]).toEqual({ ...pos, name: 'Fonds neu', manualPrice: 1050 });
    expect(toasts()).toEqual(['Gespeichert']);
  });

  test('editing an option shows held contracts and first premium read-only and replaces only the terms', () => {
    const pos: Position = {
      id: 'o1', symbol: 'NVDA-C200-2026-06-19', name: 'NVDA Call 200 · Jun 26', type: 'Option', currency: 'USD',
      option: { underlying: 'NVDA.US', right: 'call', strike: 200, expiry: '2026-06-19', multiplier: 100 },
      txs: [
        { id: 't1', date: '2026-01-02', type: 'buy', quantity: 3, price: 9.4, fee: 0 },
        { id: 't2', date: '2026-01-05', type: 'sell', quantity: 1, price: 12, fee: 0 },
      ],
    };
    useAppStore.setState({ positions: [pos] });
    render(<ManualPositionForm open onClose={() => {}} edit={pos} />);
    expect(field('Kontrakte').value).toBe('2');
    expect((field('Kontrakte') as HTMLInputElement).readOnly).toBe(true);
    expect(field('Prämie je Aktie').value).toBe('9.4');
    expect(document.body.textContent).not.toContain('Ändern');
    type(field('Strike'), '210');
    click(button('Speichern'));
    expect(useAppStore.getState().positions[0]).toEqual({ ...pos, option: { ...pos.option!, strike: 210 } });
  });
});
