// The firm's logo for client reports: a PNG or JPEG of at most 400 KB, kept as a data URL in the
// settings, so it travels encrypted with the rest of the document.
import { toBase64 } from '../core/base64';

export const LOGO_LIMIT = 409_600;

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const JPEG_SIGNATURE = [0xff, 0xd8, 0xff];

const startsWith = (bytes: Uint8Array, signature: readonly number[]) =>
  bytes.length >= signature.length && signature.every((b, i) => bytes[i] === b);

/** The image's media type from its first bytes; a renamed file of another kind is not a logo. */
export function logoMediaType(bytes: Uint8Array): 'image/png' | 'image/jpeg' | null {
  if (startsWith(bytes, PNG_SIGNATURE)) return 'image/png';
  if (startsWith(bytes, JPEG_SIGNATURE)) return 'image/jpeg';
  return null;
}

/** The logo as a data URL, or the German reason it is refused. */
export function logoDataUrl(bytes: Uint8Array): { ok: true; url: string } | { ok: false; error: string } {
  if (bytes.length > LOGO_LIMIT) return { ok: false, error: 'Das Logo ist grösser als 400 KB.' };
  const type = logoMediaType(bytes);
  if (type === null) return { ok: false, error: 'Das Logo muss ein PNG- oder JPEG-Bild sein.' };
  return { ok: true, url: `data:${type};base64,${toBase64(bytes)}` };
}
