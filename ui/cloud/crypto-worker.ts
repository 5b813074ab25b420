// The crypto worker's thread: derivations take about a second and a large vault several hundred
// milliseconds, which the interface thread must never spend.
import { resultTransfer, runJob, type CryptoJob, type JobValue } from './crypto-jobs';

export interface CryptoRequest {
  readonly id: number;
  readonly job: CryptoJob;
}

export type CryptoReply =
  | { readonly id: number; readonly value: JobValue }
  | { readonly id: number; readonly error: string };

interface WorkerScope {
  onmessage: ((event: MessageEvent<CryptoRequest>) => void) | null;
  postMessage(message: CryptoReply, transfer?: Transferable[]): void;
}

const scope = globalThis as unknown as WorkerScope;

scope.onmessage = (event) => {
  const { id, job } = event.data;
  runJob(job).then(
    (value) => scope.postMessage({ id, value }, resultTransfer(job, value)),
    (e: unknown) => scope.postMessage({ id, error: e instanceof Error ? e.message : String(e) }),
  );
};
