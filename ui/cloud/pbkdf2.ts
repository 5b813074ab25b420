// PBKDF2-HMAC-SHA-256 on the platform's crypto. Used inside the derivation worker, and directly only
// where no worker exists (the unit tests run without one).
import { buffer } from './codec';

/** Largest iteration count accepted from a stored record: beyond it a derivation would freeze for minutes. */
export const MAX_ITERATIONS = 10_000_000;

export function validIterations(n: unknown): n is number {
  return typeof n === 'number' && Number.isInteger(n) && n > 0 && n <= MAX_ITERATIONS;
}

/** 32 bytes from the UTF-8 bytes of an already normalised password. */
export async function pbkdf2Bits(password: Uint8Array, salt: Uint8Array, iterations: number): Promise<Uint8Array> {
  if (!validIterations(iterations)) throw new Error(`Ungültige Anzahl Iterationen: ${String(iterations)}`);
  const base = await crypto.subtle.importKey('raw', buffer(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: buffer(salt), iterations }, base, 256);
  return new Uint8Array(bits);
}
