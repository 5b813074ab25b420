// The shared building blocks every page is made of.
import type { ButtonHTMLAttributes, InputHTMLAttributes, ReactNode, SelectHTMLAttributes } from 'react';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { addMonthsToMonth } from '../dates';
import { currentMonth, formatAmount, formatNumber } from '../format';
import { useAppStore } from '../store';

const cx = (...names: (string | false | undefined | null)[]) => names.filter(Boolean).join(' ');

export function PageHeader({ eyebrow, title, actions }: { eyebrow?: ReactNode; title: ReactNode; actions?: ReactNode }) {
  return (
    <header className="page-header">
      <div>
        {eyebrow && <div className="eyebrow gold">{eyebrow}</div>}
        <h1>{title}</h1>
      </div>
      {actions && <div className="page-header-actions">{actions}</div>}
    </header>
  );
}

export function Section({ title, right, children }: { title?: ReactNode; right?: ReactNode; children?: ReactNode }) {
  return (
    <section className="section">
      {(title || right) && (
        <div className="section-head">
          <div className="eyebrow">{title}</div>
          {right && <div>{right}</div>}
        </div>
      )}
      {children}
    </section>
  );
}

export function FigureRow({ children }: { children?: ReactNode }) {
  return <div className="figure-row">{children}</div>;
}

/** A headline figure in the settings currency, without decimals. */
export function Figure({
  label,
  value,
  sub,
  gold,
  sign,
}: {
  label: ReactNode;
  value: number | null | undefined;
  sub?: ReactNode;
  gold?: boolean;
  sign?: boolean;
}) {
  const currency = useAppStore((s) => s.settings.currency);
  const known = value !== null && value !== undefined && Number.isFinite(value);
  const v = known ? value : 0;
  const prefix = v < -0.004 ? '\u2212' : sign && v > 0.004 ? '+' : '';
  return (
    <div className="figure">
      <div className={cx('eyebrow', gold && 'gold')}>{label}</div>
      <div className={cx('figure-value', gold && 'gold', v < -0.004 && 'down')}>
        {known ? `${prefix}${formatNumber(Math.abs(v), 0)}` : '\u2013'}
        <span className="currency">{currency}</span>
      </div>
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

export function IconButton({
  label,
  round,
  children,
  className,
  ...rest
}: ButtonHTMLAttributes<HTMLButtonElement> & { label: string; round?: boolean }) {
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

export function Tabs<V extends string>({
  value,
  options,
  onChange,
}: {
  value: V;
  options: readonly { value: V; label: ReactNode }[];
  onChange: (value: V) => void;
}) {
  return (
    <div className="tabs" role="tablist">
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          role="tab"
          aria-selected={o.value === value}
          className={cx('tab', o.value === value && 'active')}
          onClick={() => onChange(o.value)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

export function Switch({ checked, label, onChange }: { checked: boolean; label?: ReactNode; onChange: (checked: boolean) => void }) {
  return (
    <button type="button" role="switch" aria-checked={checked} className={cx('switch', checked && 'on')} onClick={() => onChange(!checked)}>
      <span className="switch-track">
        <span className="switch-knob" />
      </span>
      {label && <span>{label}</span>}
    </button>
  );
}

/** A currency amount; with `tone` gold above zero, red below, muted at zero. */
export function Amount({ value, sign, digits = 2, tone }: { value: number; sign?: boolean; digits?: number; tone?: boolean }) {
  const currency = useAppStore((s) => s.settings.currency);
  const toneClass = tone ? (value > 0.004 ? 'up' : value < -0.004 ? 'down' : 'muted') : undefined;
  return <span className={cx('num', toneClass)}>{formatAmount(value, currency, sign, digits)}</span>;
}

export function Num({ value, digits = 2 }: { value: number; digits?: number }) {
  return (
    <span className="num">
      {value < -0.004 ? '\u2212' : ''}
      {formatNumber(Math.abs(value), digits)}
    </span>
  );
}

export function EmptyState({ title, body, action }: { title: ReactNode; body?: ReactNode; action?: ReactNode }) {
  return (
    <div className="empty-state">
      <h3>{title}</h3>
      {body && <p>{body}</p>}
      {action}
    </div>
  );
}

export function MonthSwitcher() {
  const month = useAppStore((s) => s.month);
  const setMonth = useAppStore((s) => s.setMonth);
  const now = currentMonth();
  return (
    <div className="month-switcher">
      {month !== now && (
        <Button variant="ghost" small onClick={() => setMonth(now)}>
          Heute
        </Button>
      )}
      <IconButton label="Vorheriger Monat" round onClick={() => setMonth(addMonthsToMonth(month, -1))}>
        <ChevronLeft size={15} />
      </IconButton>
      <IconButton label="Nächster Monat" round onClick={() => setMonth(addMonthsToMonth(month, 1))}>
        <ChevronRight size={15} />
      </IconButton>
    </div>
  );
}
