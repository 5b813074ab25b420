// Small pieces the wealth pages share: the navigation card, label-value rows, proportion bars
// and the quote subscription for the net worth.
import { useEffect, useMemo, type ReactNode } from 'react';
import { quoteFeed } from '../charts/remote-data';
import { useAppStore } from '../core/store';
import { readKnownRates, rememberRates, type KnownRates, type QuoteSource } from '../portfolio/fx';
import { netWorthQuoteSymbols } from './net-worth';
import './wealth.css';

const cx = (...names: (string | false | undefined | null)[]) => names.filter(Boolean).join(' ');

/** The FX rates the device remembers, brought up to date with every FX pair quote in `quotes`. */
export function useKnownRates(quotes: QuoteSource): KnownRates {
  const stored = useAppStore((s) => s.device.fxRates);
  const setDevice = useAppStore((s) => s.setDevice);
  const known = useMemo(() => readKnownRates(stored), [stored]);
  useEffect(() => {
    const next = rememberRates(known, quotes);
    if (next !== known) setDevice({ fxRates: next });
  }, [known, quotes, setDevice]);
  return known;
}

/** Quotes of the listed positions and FX pairs, refreshed every minute while signed in, and the remembered rates. */
export function useNetWorthQuotes(): { quotes: QuoteSource; known: KnownRates } {
  const positions = useAppStore((s) => s.positions);
  const currency = useAppStore((s) => s.settings.currency);
  const signedIn = useAppStore((s) => s.device.account !== undefined);
  const symbols = useMemo(() => (signedIn ? netWorthQuoteSymbols(positions, currency) : []), [positions, currency, signedIn]);
  const quotes = quoteFeed(symbols, 60000, 'nw').map;
  return { quotes, known: useKnownRates(quotes) };
}

/** What a securities figure leaves out or converts with old rates; empty when it is complete and current. */
export function ratesNote(missingRates: readonly string[], staleRates: boolean): string {
  if (missingRates.length > 0) return `ohne Positionen in ${missingRates.join(', ')}: kein Wechselkurs`;
  return staleRates ? 'teils mit dem letzten bekannten Wechselkurs' : '';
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

/** A small label above a number without decimals, with an optional unit and a note below. */
export function CardFigure({
  label,
  value,
  unit,
  tone,
  note,
  testId,
}: {
  label: string;
  value: string;
  unit?: string;
  tone?: 'gold' | 'down';
  note?: string;
  testId?: string;
}) {
  return (
    <div className="w-card-figure">
      <div className="eyebrow">{label}</div>
      <div className={cx('w-card-value', tone)} data-testid={testId}>
        {value}
        {unit && <span className="currency"> {unit}</span>}
      </div>
      {note && (
        <div className="w-card-note" data-testid={testId && `${testId}-note`}>
          {note}
        </div>
      )}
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
