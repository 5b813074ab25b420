// Runs password derivations on a worker thread. One worker serves every derivation of the session;
// requests carry an id, so several may run at once.
import { utf8 } from './codec';
import type { KdfReply, KdfRequest } from './kdf-worker';
import { pbkdf2Bits } from './pbkdf2';

type Pending = { resolve: (bits: Uint8Array) => void; reject: (e: Error) => void };

let worker: Worker | null = null;
let nextId = 1;
const pending = new Map<number, Pending>();

function failAll(message: string): void {
  for (const p of pending.values()) p.reject(new Error(message));
  pending.clear();
}

function kdfWorker(): Worker {
  if (worker) return worker;
  const w = new Worker(new URL('./kdf-worker.ts', import.meta.url), { type: 'module' });
  w.onmessage = (event: MessageEvent<KdfReply>) => {
    const reply = event.data;
    const p = pending.get(reply.id);
    if (!p) return;
    pending.delete(reply.id);
    if ('bits' in reply) p.resolve(reply.bits);
    else p.reject(new Error(reply.error));
  };
  // A worker that cannot start or dies fails what it held; the next derivation starts a new one.
  w.onerror = (event) => {
    event.preventDefault();
    worker = null;
    w.terminate();
    failAll(event.message || 'Schlüsselberechnung fehlgeschlagen');
  };
  worker = w;
  return w;
}

/**
 * PBKDF2-HMAC-SHA-256, 32 bytes. The password is put into NFKC (not trimmed, not case-folded) and
 * UTF-8 encoded. Off the interface thread wherever workers exist.
 */
export function deriveKeyBits(password: string, salt: Uint8Array, iterations = 600_000): Promise<Uint8Array> {
  const bytes = utf8(password.normalize('NFKC'));
  if (typeof Worker === 'undefined') return pbkdf2Bits(bytes, salt, iterations);
  return new Promise<Uint8Array>((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    const request: KdfRequest = { id, password: bytes, salt: salt.slice(), iterations };
    try {
      kdfWorker().postMessage(request);
    } catch (e) {
      pending.delete(id);
      reject(e instanceof Error ? e : new Error(String(e)));
    }
  });
}
