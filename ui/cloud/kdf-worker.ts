// The password derivations' own thread: 600000 PBKDF2 rounds take about a second, which the
// interface thread must never spend.
import { pbkdf2Bits } from './pbkdf2';

export interface KdfRequest {
  readonly id: number;
  readonly password: Uint8Array;
  readonly salt: Uint8Array;
  readonly iterations: number;
}

export type KdfReply = { readonly id: number; readonly bits: Uint8Array } | { readonly id: number; readonly error: string };

interface WorkerScope {
  onmessage: ((event: MessageEvent<KdfRequest>) => void) | null;
  postMessage(message: KdfReply, transfer?: Transferable[]): void;
}

const scope = globalThis as unknown as WorkerScope;

scope.onmessage = (event) => {
  const { id, password, salt, iterations } = event.data;
  pbkdf2Bits(password, salt, iterations).then(
    (bits) => scope.postMessage({ id, bits }, [bits.buffer]),
    (e: unknown) => scope.postMessage({ id, error: e instanceof Error ? e.message : String(e) }),
  );
};
