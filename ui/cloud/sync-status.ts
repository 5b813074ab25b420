// The words that show the sync's state on the account card.
import type { DeviceState } from '../core/types';

export interface SyncView {
  readonly state: 'idle' | 'syncing' | 'error';
  readonly message?: string;
}

/** The account card's "Synchronisation" cell; `formatTime` shows an instant as "d. MMM, HH:mm". */
export function syncStatusText(device: Pick<DeviceState, 'storage' | 'lastSyncAt'>, sync: SyncView, formatTime: (iso: string) => string): string {
  if (device.storage === 'local') return 'Nur auf diesem Gerät';
  if (sync.state === 'syncing') return 'Synchronisiert gerade …';
  if (sync.state === 'error') return sync.message || 'Fehler';
  if (device.lastSyncAt) return `Zuletzt ${formatTime(device.lastSyncAt)}`;
  return 'Noch nicht synchronisiert';
}

/** Whether the sign-in form may be sent. */
export function credentialsReady(input: {
  readonly mode: 'login' | 'register';
  readonly email: string;
  readonly password: string;
  readonly repeat: string;
  readonly terms: boolean;
  readonly busy: boolean;
  readonly minLength: number;
}): boolean {
  if (input.busy || !/^\S+@\S+\.\S+$/.test(input.email)) return false;
  if (input.mode === 'login') return input.password.length >= 1;
  return input.password.length >= input.minLength && input.repeat === input.password && input.terms;
}

/** The form's message line: the password rules first, then the last error. */
export function formMessage(input: { readonly mode: 'login' | 'register'; readonly password: string; readonly repeat: string; readonly error: string; readonly minLength: number }): string {
  if (input.mode === 'register') {
    if (input.password !== '' && input.password.length < input.minLength) return `Mindestens ${input.minLength} Zeichen.`;
    if (input.repeat !== '' && input.repeat !== input.password) return 'Die Passwörter stimmen nicht überein.';
  }
  return input.error;
}

/** Digits only, at most six: typed letters vanish and a pasted longer code is cut. */
export const codeInput = (typed: string, length = 6) => typed.replace(/\D/g, '').slice(0, length);
