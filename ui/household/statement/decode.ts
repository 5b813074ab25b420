// Statement files arrive as bytes: banks write UTF-8 (with or without byte-order mark) or, for
// older CSV exports, Windows-1252. Text that is not valid UTF-8 is read as Windows-1252.
export type TextEncoding = 'utf-8' | 'windows-1252';

export function detectEncoding(bytes: Uint8Array): TextEncoding {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return 'utf-8';
  } catch {
    return 'windows-1252';
  }
}

export function decodeStatement(bytes: Uint8Array, encoding: TextEncoding = detectEncoding(bytes)): string {
  const text = new TextDecoder(encoding).decode(bytes);
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}
