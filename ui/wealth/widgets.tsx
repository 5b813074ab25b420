// Small pieces the wealth pages share: the navigation card, label-value rows, proportion bars
// and the quote subscription for the net worth.
import { useMemo, type ReactNode } from 'react';
import { quoteFeed } from '../charts/remote-data';
import { useAppStore } from '../core/store';
import type { QuoteSource } from '../portfolio/fx';
import { netWorthQuoteSymbols } from './net-worth';
import './wealth.css';

const cx = (...names: (string | false | undefined | null)[]) => names.filter(Boolean).join(' ');

/** Quotes of the listed positions and FX pairs, refreshed every minute while signed in. */
export function useNetWorthQuotes(): QuoteSource {
  const positions = useAppStore((s) => s.positions);
  const currency = useAppStore((s) => s.settings.currency);
  const signedIn = useAppStore((s) => s.device.account !== undefined);
  const symbols = useMemo(() => (signedIn ? netWorthQuoteSymbols(positions, currency) : []), [positions, currency, signedIn]);
  return quoteFeed(symbols, 60000, 'nw').map;
}

export function NavCard({
  eyebrow,
  title,
  sub,
  onOpen,
  children,
  testId,
}: {
  eyebrow: string;
  title: string;
  sub: string;
  onOpen: () => void;
  children?: ReactNode;
  testId?: string;
}) {
  return (
    <button type="button" className="w-card" onClick={onOpen} data-testid={testId}>
      <div className="eyebrow gold">{eyebrow}</div>
      <div className="w-card-title">{title}</div>
      <div className="w-card-sub">{sub}</div>
      <div className="w-card-figures">{children}</div>
    </button>
  );
}

/** A small label above a number without decimals, with an optional unit. */
export function CardFigure({ label, value, unit, tone, testId }: { label: string; value: string; unit?: string; tone?: 'gold' | 'down'; testId?: string }) {
  return (
    <div className="w-card-figure">
      <div className="eyebrow">{label}</div>
      <div className={cx('w-card-value', tone)} data-testid={testId}>
        {value}
        {unit && <span className="currency"> {unit}</span>}
      </div>
    </div>
  );
}

export function LabelValueRow({ label, value, tone, testId }: { label: ReactNode; value: ReactNode; tone?: 'gold' | 'down' | 'up' | 'muted'; testId?: string }) {
  return (
    <div className="w-lv">
      <span className="w-lv-label">{label}</span>
      <span className={cx('w-lv-value num', tone)} data-testid={testId}>
        {value}
      </span>
    </div>
  );
}

export function ProportionBar({ share, tone = 'gold' }: { share: number; tone?: 'gold' | 'up' | 'down' }) {
  const pct = Number.isFinite(share) ? Math.max(0, Math.min(1, share)) * 100 : 0;
  return (
    <div className="w-bar">
      <div className={cx('w-bar-fill', tone)} style={{ width: `${pct}%` }} />
    </div>
  );
}
