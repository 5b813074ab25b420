// The vault's plaintext: the UTF-8 bytes of the document's compact JSON text. Read on the crypto
// worker, so nothing here may reach for the interface.
import { prepareDocument, type PreparedDocument } from '../core/prepared-document';

export const VAULT_ERROR = 'Cloud-Daten konnten nicht entschlüsselt werden.';

/** The payload from the plaintext's bytes. Fails with the vault message. */
export function parseVaultPlaintext(plain: Uint8Array): unknown {
  try {
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(plain)) as unknown;
  } catch {
    throw new Error(VAULT_ERROR);
  }
}

/**
 * The plaintext as the normalised document in the form the interface thread puts together in
 * slices. Fails with the vault message, or with the normalisation's message for a damaged document.
 */
export function prepareVaultPlaintext(plain: Uint8Array): PreparedDocument {
  return prepareDocument(parseVaultPlaintext(plain));
}
