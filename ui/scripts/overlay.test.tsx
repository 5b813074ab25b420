// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { answerChoice, useChoice } from '../core/kit/choice';
import { useAppStore } from '../core/store';
import { DEFAULT_SCRIPT } from './editor-texts';
import ScriptEditorOverlay from './overlay';
import { openScriptEditor, useScriptEditor } from './script-editor-store';
import { candlesFromCloses } from './test-candles';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLDivElement;
const initial = useAppStore.getState();

beforeEach(() => {
  useAppStore.setState({ ...initial, scripts: [], toasts: [] }, true);
  useScriptEditor.setState({ open: false, request: {}, opening: 0 });
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  act(() => root.render(<ScriptEditorOverlay />));
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  document.body.innerHTML = '';
});

const nameField = () => document.querySelector<HTMLInputElement>('input[aria-label="Name"]')!;
const codeField = () => document.querySelector<HTMLTextAreaElement>('textarea[aria-label="Code"]')!;
const status = () => document.querySelector('[role="status"]')!;
const button = (text: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === text) as HTMLButtonElement | undefined;

function type(el: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const click = (b: HTMLElement | undefined) => act(() => b!.click());

describe('the script editor', () => {
  test('with no scripts it starts on "Mein Indikator" and the default script; saving creates the first script', () => {
    act(() => openScriptEditor());
    expect(nameField().value).toBe('Mein Indikator');
    expect(codeField().value).toBe(DEFAULT_SCRIPT);
    expect(status().textContent).toMatch(/^In Ordnung · 2 Linien im Chart, 1 im Fenster, \d+ Signale$/);
    expect(button('Speichern und anwenden')).toBeUndefined();
    click(button('Speichern'));
    expect(useAppStore.getState().scripts).toMatchObject([{ name: 'Mein Indikator', code: DEFAULT_SCRIPT }]);
    expect(useAppStore.getState().toasts.map((t) => t.text)).toContain('Skript gespeichert');
  });

  test('a failing script shows its error and cannot be saved; an empty name is stored as "Skript"', () => {
    const onApply = vi.fn();
    act(() => openScriptEditor({ candles: candlesFromCloses([1, 2, 3]), onApply }));
    type(codeField(), 'x = 1\nplot(y)');
    expect(status().textContent).toBe('Zeile 2: Unbekannter Name «y»');
    expect(button('Speichern')!.disabled).toBe(true);
    expect(button('Speichern und anwenden')!.disabled).toBe(true);

    type(codeField(), 'buy(close > open)');
    expect(status().textContent).toBe('In Ordnung · 0 Linien im Chart, 0 im Fenster, 3 Signale');
    type(nameField(), '   ');
    click(button('Speichern und anwenden'));
    const [saved] = useAppStore.getState().scripts;
    expect(saved).toMatchObject({ name: 'Skript', code: 'buy(close > open)' });
    expect(onApply).toHaveBeenCalledWith(saved.id);
    expect(useScriptEditor.getState()).toMatchObject({ open: false, request: { id: undefined } });
  });

  test('opens on the requested script, switches by the list, and deleting leaves a new unsaved script', async () => {
    const first = useAppStore.getState().saveScript({ name: 'Erstes', code: 'plot(close)' });
    const second = useAppStore.getState().saveScript({ name: 'Zweites', code: 'pane(rsi(close))' });
    act(() => openScriptEditor({ id: second }));
    expect(nameField().value).toBe('Zweites');
    click(button('Erstes'));
    expect(codeField().value).toBe('plot(close)');
    expect(button('Erstes')!.getAttribute('aria-current')).toBe('true');

    click(button('Löschen'));
    expect(useChoice.getState()).toMatchObject({ open: true, title: 'Skript löschen?', body: '„Erstes“ wird entfernt.' });
    await act(async () => answerChoice('primary'));
    expect(useAppStore.getState().scripts.map((s) => s.id)).toEqual([second]);
    expect(nameField().value).toBe('Neuer Indikator');
    expect(codeField().value).toBe(DEFAULT_SCRIPT);
    expect(button('Löschen')).toBeUndefined();
    expect(first).not.toBe(second);
  });
});
