// @vitest-environment jsdom
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { NumberField } from './number-field';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLDivElement;
let stored: (number | undefined)[] = [];

beforeEach(() => {
  stored = [];
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

/** A field bound to a value the way the pages bind it to the store, with an optional default. */
function Bound({ initial, percent, fallback }: { initial?: number; percent?: boolean; fallback?: number }) {
  const [value, setValue] = useState<number | undefined>(initial);
  return (
    <NumberField
      label="Feld"
      value={value}
      percent={percent}
      emptyValue={fallback}
      onValue={(v) => {
        stored.push(v);
        setValue(v ?? fallback);
      }}
    />
  );
}

function type(text: string) {
  const input = host.querySelector('input')!;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const text = () => host.querySelector('input')!.value;

describe('number field', () => {
  it('stores numbers at once, removes the value for blank or unreadable text and keeps the text', () => {
    act(() => root.render(<Bound initial={118000} />));
    expect(text()).toBe('118000');
    for (const t of ['100’000', '0x10', '', '1e3', '12,5']) type(t);
    expect(stored).toEqual([100000, undefined, undefined, undefined, 12.5]);
    expect(text()).toBe('12,5');
    type('abc');
    expect(text()).toBe('abc');
    expect(host.textContent).toContain('Keine gültige Zahl');
  });

  it('shows and stores percent fields as fractions', () => {
    act(() => root.render(<Bound initial={0.035} percent />));
    expect(text()).toBe('3.5');
    type('27');
    expect(stored).toEqual([0.27]);
  });

  it('keeps a cleared field blank although the store falls back to its default', () => {
    act(() => root.render(<Bound initial={65} fallback={65} />));
    type('');
    expect(text()).toBe('');
    type('6');
    expect(text()).toBe('6');
    expect(stored).toEqual([undefined, 6]);
  });
});
