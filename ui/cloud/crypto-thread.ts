// Runs the crypto jobs on one worker thread for the whole session; requests carry an id, so several
// may run at once. Where no worker exists (the unit tests) a job runs directly.
import { utf8 } from './codec';
import { runJob, type CryptoJob, type JobResult } from './crypto-jobs';
import type { CryptoReply, CryptoRequest } from './crypto-worker';

type Pending = { resolve: (value: unknown) => void; reject: (e: Error) => void };

let worker: Worker | null = null;
let nextId = 1;
const pending = new Map<number, Pending>();

function failAll(message: string): void {
  for (const p of pending.values()) p.reject(new Error(message));
  pending.clear();
}

function cryptoWorker(): Worker {
  if (worker) return worker;
  const w = new Worker(new URL('./crypto-worker.ts', import.meta.url), { type: 'module' });
  w.onmessage = (event: MessageEvent<CryptoReply>) => {
    const reply = event.data;
    const p = pending.get(reply.id);
    if (!p) return;
    pending.delete(reply.id);
    if ('value' in reply) p.resolve(reply.value);
    else p.reject(new Error(reply.error));
  };
  // A worker that cannot start or dies fails what it held; the next job starts a new one.
  w.onerror = (event) => {
    event.preventDefault();
    worker = null;
    w.terminate();
    failAll(event.message || 'Verschlüsselung fehlgeschlagen');
  };
  worker = w;
  return w;
}

/**
 * Runs a job off the interface thread wherever workers exist. Buffers in `transfer` move to the
 * worker instead of being copied (the caller must not use them afterwards).
 */
export function runCryptoJob<J extends CryptoJob>(job: J, transfer: Transferable[] = []): Promise<JobResult<J>> {
  if (typeof Worker === 'undefined') return runJob(job) as Promise<JobResult<J>>;
  return new Promise<JobResult<J>>((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
    const request: CryptoRequest = { id, job };
    try {
      cryptoWorker().postMessage(request, transfer);
    } catch (e) {
      pending.delete(id);
      reject(e instanceof Error ? e : new Error(String(e)));
    }
  });
}

/**
 * PBKDF2-HMAC-SHA-256, 32 bytes. The password is put into NFKC (not trimmed, not case-folded) and
 * UTF-8 encoded.
 */
export function deriveKeyBits(password: string, salt: Uint8Array, iterations = 600_000): Promise<Uint8Array> {
  return runCryptoJob({ op: 'pbkdf2', password: utf8(password.normalize('NFKC')), salt: salt.slice(), iterations });
}

/** A vault answer's members, read on the worker (see `readVaultBody`). */
export function readVaultBlob(body: Blob): Promise<Record<string, unknown>> {
  return runCryptoJob({ op: 'readVault', body });
}
