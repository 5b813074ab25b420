// The slow cryptographic work of the interface, as jobs for the crypto worker: password derivations
// (600000 PBKDF2 rounds) and sealing or opening a vault of many megabytes. Every job is also run
// directly where no worker exists.
import { dataKeyOf, open, seal } from './aes';
import { base64Length, decodeBase64Ascii, encodeBase64Into } from './codec';
import { pbkdf2Bits } from './pbkdf2';
import { preparedBuffers, type PreparedDocument } from '../core/prepared-document';
import { prepareVaultPlaintext, VAULT_ERROR } from './vault-plaintext';
import { readVaultBody } from './vault-wire';

export type CryptoJob =
  /** 32 bytes from the UTF-8 bytes of an already normalised password. */
  | { readonly op: 'pbkdf2'; readonly password: Uint8Array; readonly salt: Uint8Array; readonly iterations: number }
  /** The UTF-8 bytes of the document's compact JSON text sealed under the data key. */
  | { readonly op: 'seal'; readonly dataKey: string; readonly plain: Uint8Array }
  /** A vault answer's members, `ciphertext` as the ASCII bytes of its base64. */
  | { readonly op: 'readVault'; readonly body: Blob }
  /** A vault's plaintext (the UTF-8 bytes of its JSON) back from its sealed form. */
  | { readonly op: 'open'; readonly dataKey: string; readonly ciphertext: Uint8Array; readonly iv: string }
  /** A vault's document, opened, parsed and normalised, as text in slices for the interface thread. */
  | { readonly op: 'openDocument'; readonly dataKey: string; readonly ciphertext: Uint8Array; readonly iv: string };

/** A vault ciphertext as the base64 text of its bytes, held as ASCII bytes: the form it travels in. */
export interface SealedVault {
  readonly ciphertext: Uint8Array<ArrayBuffer>;
  readonly iv: string;
}

export type JobValue = Uint8Array | SealedVault | Record<string, unknown>;
export type JobResult<J extends CryptoJob> = J['op'] extends 'seal'
  ? SealedVault
  : J['op'] extends 'readVault'
    ? Record<string, unknown>
    : J['op'] extends 'openDocument'
      ? PreparedDocument
      : Uint8Array;

async function openSealed(job: { readonly dataKey: string; readonly ciphertext: Uint8Array; readonly iv: string }): Promise<Uint8Array> {
  return open(await dataKeyOf(job.dataKey), decodeBase64Ascii(job.ciphertext), job.iv);
}

export async function runJob(job: CryptoJob): Promise<JobValue> {
  switch (job.op) {
    case 'pbkdf2':
      return pbkdf2Bits(job.password, job.salt, job.iterations);
    case 'seal': {
      const sealed = await seal(await dataKeyOf(job.dataKey), job.plain);
      const ascii = new Uint8Array(base64Length(sealed.ciphertext.length));
      encodeBase64Into(sealed.ciphertext, ascii, 0);
      return { ciphertext: ascii, iv: sealed.iv };
    }
    case 'readVault':
      return readVaultBody(new Uint8Array(await job.body.arrayBuffer()));
    case 'open':
      // Text decoding stays with the receiver: handing a text of megabytes across threads costs more.
      return openSealed(job);
    case 'openDocument': {
      let plain: Uint8Array;
      try {
        plain = await openSealed(job);
      } catch {
        throw new Error(VAULT_ERROR);
      }
      return prepareVaultPlaintext(plain);
    }
  }
}

/** The buffers a job's result hands over to the receiving thread instead of copying them. */
export function resultTransfer(job: CryptoJob, result: JobValue): Transferable[] {
  if (result instanceof Uint8Array) return [result.buffer];
  if (job.op === 'openDocument') return preparedBuffers(result as PreparedDocument);
  return result.ciphertext instanceof Uint8Array ? [result.ciphertext.buffer] : [];
}
