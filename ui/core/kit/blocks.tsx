// Minimal stand-in for the interface kit until the shell's blocks land.
import type { ButtonHTMLAttributes, InputHTMLAttributes, ReactNode, SelectHTMLAttributes } from 'react';
import { formatAmount, formatNumber } from '../format';

const cx = (...names: (string | false | undefined | null)[]) => names.filter(Boolean).join(' ');

export function PageHeader({ eyebrow, title, actions }: { eyebrow?: ReactNode; title: ReactNode; actions?: ReactNode }) {
  return (
    <header className="page-header">
      {eyebrow && <div className="eyebrow">{eyebrow}</div>}
      <h1>{title}</h1>
      {actions && <div className="page-actions">{actions}</div>}
    </header>
  );
}

export function Section({ title, right, children }: { title?: ReactNode; right?: ReactNode; children?: ReactNode }) {
  return (
    <section className="section">
      {(title || right) && (
        <div className="section-head">
          <div className="eyebrow">{title}</div>
          {right}
        </div>
      )}
      {children}
    </section>
  );
}

export function FigureRow({ children }: { children?: ReactNode }) {
  return <div className="figure-row">{children}</div>;
}

export function Figure({ label, value, sub }: { label: ReactNode; value: number | null | undefined; sub?: ReactNode; gold?: boolean; sign?: boolean }) {
  return (
    <div className="figure">
      <div className="eyebrow">{label}</div>
      <div className="figure-value">{value == null ? '\u2013' : formatNumber(value, 0)}</div>
      {sub && <div className="figure-sub">{sub}</div>}
    </div>
  );
}

export type ButtonVariant = 'primary' | 'outline' | 'ghost' | 'danger';

export function Button({
  variant = 'outline',
  small,
  icon,
  children,
  className,
  type = 'button',
  ...rest
}: ButtonHTMLAttributes<HTMLButtonElement> & { variant?: ButtonVariant; small?: boolean; icon?: ReactNode }) {
  return (
    <button type={type} className={cx('btn', variant, small && 'small', className)} {...rest}>
      {icon}
      {children}
    </button>
  );
}

export function IconButton({ label, round, children, className, ...rest }: ButtonHTMLAttributes<HTMLButtonElement> & { label: string; round?: boolean }) {
  return (
    <button type="button" title={label} aria-label={label} className={cx('icon-button', round && 'round', className)} {...rest}>
      {children}
    </button>
  );
}

export function Field({ label, hint, children }: { label: ReactNode; hint?: ReactNode; children?: ReactNode }) {
  return (
    <label className="field">
      <span className="eyebrow">{label}</span>
      {children}
      {hint && <span className="field-hint">{hint}</span>}
    </label>
  );
}

export function TextInput({ className, ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return <input className={cx('input', className)} {...rest} />;
}

export function Select({ className, children, ...rest }: SelectHTMLAttributes<HTMLSelectElement>) {
  return (
    <select className={cx('input', className)} {...rest}>
      {children}
    </select>
  );
}

export function Tabs<V extends string>({ value, options, onChange }: { value: V; options: readonly { value: V; label: ReactNode }[]; onChange: (value: V) => void }) {
  return (
    <div className="tabs" role="tablist">
      {options.map((o) => (
        <button key={o.value} type="button" role="tab" aria-selected={o.value === value} className={cx('tab', o.value === value && 'active')} onClick={() => onChange(o.value)}>
          {o.label}
        </button>
      ))}
    </div>
  );
}

export function Switch({ checked, label, onChange }: { checked: boolean; label?: ReactNode; onChange: (checked: boolean) => void }) {
  return (
    <label className="switch">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      {label}
    </label>
  );
}

export function Amount({ value, sign, digits = 2 }: { value: number; sign?: boolean; digits?: number; tone?: boolean }) {
  return <span className="amount">{formatAmount(value, 'CHF', sign, digits)}</span>;
}

export function Num({ value, digits = 2 }: { value: number; digits?: number }) {
  return <span className="num">{(value < -0.004 ? '\u2212' : '') + formatNumber(Math.abs(value), digits)}</span>;
}

export function EmptyState({ title, body, action }: { title: ReactNode; body?: ReactNode; action?: ReactNode }) {
  return (
    <div className="empty-state">
      <div className="empty-title">{title}</div>
      {body && <p>{body}</p>}
      {action}
    </div>
  );
}

export function MonthSwitcher() {
  return null;
}
