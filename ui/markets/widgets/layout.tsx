import type { ReactNode } from 'react';
import './widgets.css';

export function FigureTile({ label, value, sub }: { readonly label: ReactNode; readonly value: ReactNode; readonly sub?: ReactNode }) {
  return (
    <div className="figure-tile">
      <div className="label">{label}</div>
      <div className="value">{value}</div>
      {sub !== undefined && sub !== null && sub !== '' && <div className="sub">{sub}</div>}
    </div>
  );
}

export function LabelValueRow({ label, value }: { readonly label: ReactNode; readonly value: ReactNode }) {
  return (
    <div className="label-value-row">
      <span className="label">{label}</span>
      <span className="value">{value}</span>
    </div>
  );
}

/** Filled from the left to min(1, |value| / max) of its width; a max of 0 counts as 1. */
export function proportionOf(value: number, max = 1): number {
  const m = max === 0 || !Number.isFinite(max) ? 1 : Math.abs(max);
  const v = Number.isFinite(value) ? Math.abs(value) : 0;
  return Math.min(1, v / m);
}

export function ProportionBar({
  value,
  max = 1,
  tone = 'gold',
}: {
  readonly value: number;
  readonly max?: number;
  readonly tone?: 'gold' | 'down' | 'neutral';
}) {
  return (
    <div className={`proportion-bar ${tone}`}>
      <div style={{ width: `${proportionOf(value, max) * 100}%` }} />
    </div>
  );
}

export function ColumnHeaderRow({ labels, widths }: { readonly labels: readonly ReactNode[]; readonly widths: readonly string[] }) {
  return (
    <div className="column-header-row" style={{ gridTemplateColumns: widths.join(' ') }}>
      {labels.map((l, i) => (
        <span key={i}>{l}</span>
      ))}
    </div>
  );
}

export function MutedNote({ text }: { readonly text: ReactNode }) {
  return <p className="muted-note">{text}</p>;
}

export function NavigationCard({
  eyebrow,
  title,
  sub,
  action,
  children,
}: {
  readonly eyebrow: ReactNode;
  readonly title: ReactNode;
  readonly sub?: ReactNode;
  readonly action: () => void;
  readonly children?: ReactNode;
}) {
  return (
    <button type="button" className="navigation-card" onClick={action}>
      <span className="eyebrow">{eyebrow}</span>
      <span className="title">{title}</span>
      {sub !== undefined && <span className="sub">{sub}</span>}
      {children !== undefined && <span className="content">{children}</span>}
    </button>
  );
}
