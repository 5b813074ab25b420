// Small controls of the chart pages: a segmented choice, a toggle and a menu button whose menu
// closes when the mouse is pressed anywhere outside it.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import './chart-panel.css';

export function Segmented<V extends string>({
  value,
  options,
  onChange,
  label,
}: {
  readonly value: V;
  readonly options: readonly { readonly value: V; readonly label: string }[];
  readonly onChange: (value: V) => void;
  readonly label?: string;
}) {
  return (
    <div className="seg" role="group" aria-label={label}>
      {options.map((o) => (
        <button key={o.value} type="button" className={o.value === value ? 'on' : undefined} aria-pressed={o.value === value} onClick={() => onChange(o.value)}>
          {o.label}
        </button>
      ))}
    </div>
  );
}

export function Toggle({
  on,
  onChange,
  children,
  title,
  disabled,
}: {
  readonly on: boolean;
  readonly onChange: (on: boolean) => void;
  readonly children: ReactNode;
  readonly title?: string;
  readonly disabled?: boolean;
}) {
  return (
    <button type="button" className={on ? 'chip-btn on' : 'chip-btn'} aria-pressed={on} title={title} disabled={disabled} onClick={() => onChange(!on)}>
      {children}
    </button>
  );
}

export interface MenuItem {
  readonly key: string;
  readonly label: ReactNode;
  readonly hint?: string;
  readonly active?: boolean;
}

export function MenuButton({
  label,
  items,
  onPick,
  marked,
  disabled,
}: {
  readonly label: ReactNode;
  readonly items: readonly MenuItem[];
  readonly onPick: (key: string) => void;
  readonly marked?: boolean;
  readonly disabled?: boolean;
}) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return undefined;
    const onDown = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open]);
  return (
    <div className="menu-box" ref={box}>
      <button
        type="button"
        className={marked ? 'chip-btn on' : 'chip-btn'}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => setOpen((o) => !o)}
      >
        {label} ▾
      </button>
      {open && (
        <div className="menu" role="menu">
          {items.map((item) => (
            <button
              key={item.key}
              type="button"
              role="menuitem"
              className={item.active ? 'on' : undefined}
              onClick={() => {
                setOpen(false);
                onPick(item.key);
              }}
            >
              <span>{item.label}</span>
              {item.hint && <span className="menu-hint">{item.hint}</span>}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
