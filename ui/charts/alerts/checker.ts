// The price-alert checker: while a user is signed in, once at sign-in and then every minute, it
// fetches quotes for the active alerts in one request and fires the alerts whose condition holds.
// A check never overlaps the previous one, and a firing acts only on the alert as it is in the
// store at that moment: one deleted, paused or changed while the quotes were on their way is left
// alone.
import type { PriceAlert } from '../../core/types';
import type { Quote } from '../market-types';
import { alertMessage, conditionHolds, quoteReading } from './alerts';

export const CHECK_INTERVAL_MS = 60_000;

export interface AlertStore {
  readonly alerts: readonly PriceAlert[];
  saveAlert(fields: Partial<PriceAlert>): string;
  toast(text: string): void;
}

export interface CheckerDeps {
  readonly state: () => AlertStore;
  readonly quotes: (symbols: readonly string[]) => Promise<readonly Quote[]>;
  /** Shows a system notification where the platform has them (asking for permission once). */
  readonly notify: (title: string, body: string) => void;
  readonly now: () => Date;
}

/** One check per call; a call while the previous check is still running does nothing. */
export function createAlertCheck(deps: CheckerDeps): () => Promise<void> {
  let running = false;
  return async () => {
    if (running) return;
    const active = deps.state().alerts.filter((a) => a.active);
    if (active.length === 0) return;
    running = true;
    try {
      const symbols = [...new Set(active.map((a) => a.symbol.toUpperCase()))];
      const quotes = new Map<string, Quote>();
      for (const q of await deps.quotes(symbols)) if (q && typeof q.symbol === 'string') quotes.set(q.symbol.toUpperCase(), q);
      for (const alert of active) {
        const key = alert.symbol.toUpperCase();
        const reading = quoteReading(quotes.get(key));
        if (!reading) continue;
        const store = deps.state();
        const current = store.alerts.find((a) => a.id === alert.id);
        if (!current || !current.active || current.symbol.toUpperCase() !== key) continue;
        if (!conditionHolds(current, reading.price, reading.changePct)) continue;
        store.saveAlert({ id: current.id, active: false, triggeredAt: deps.now().toISOString(), triggeredPrice: reading.price });
        const message = alertMessage(current, reading.price);
        store.toast(`Alarm · ${message}`);
        try {
          deps.notify('Preisalarm', message);
        } catch {
          // the toast has told the user already
        }
      }
    } catch {
      // no connection or no answer: the next minute tries again
    } finally {
      running = false;
    }
  };
}

export interface SessionSource {
  /** Whether a user is signed in now. */
  signedIn(): boolean;
  /** Calls back on every change that may have signed a user in or out; returns the unsubscribe. */
  subscribe(listener: () => void): () => void;
}

/** Runs the check at sign-in (or at once when signed in) and every minute until signing out. */
export function runWhileSignedIn(session: SessionSource, check: () => Promise<void>): () => void {
  let timer: ReturnType<typeof setInterval> | null = null;
  const update = () => {
    const signedIn = session.signedIn();
    if (signedIn && timer === null) {
      void check();
      timer = setInterval(() => void check(), CHECK_INTERVAL_MS);
    } else if (!signedIn && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
  update();
  const unsubscribe = session.subscribe(update);
  return () => {
    unsubscribe();
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
}
