// Standard base64 with padding for bytes that leave the page: the vault, the collaboration keys
// and files handed to the host.

/**
 * Bytes per slice handed to `String.fromCharCode`: a multiple of 3, so every slice but the last
 * encodes to base64 without padding and the slices' encodings simply join, and small enough that the
 * argument list never overflows the call stack, even for a document of many megabytes.
 */
const SLICE = 3 * 8192;

/** The platform's own encoder where it has one (recent WebKit and Chromium): far faster on megabytes. */
interface NativeBase64 {
  toBase64?: (this: Uint8Array) => string;
}
const nativeTo = (Uint8Array.prototype as NativeBase64).toBase64;

export function toBase64(bytes: Uint8Array): string {
  if (nativeTo) return nativeTo.call(bytes);
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += SLICE) {
    const slice = bytes.subarray(i, Math.min(i + SLICE, bytes.length));
    parts.push(btoa(String.fromCharCode.apply(null, slice as unknown as number[])));
  }
  return parts.join('');
}
