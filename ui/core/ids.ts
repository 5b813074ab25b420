/** A fresh record identifier: a random UUID, or a random base-36 text plus the time where no UUID source exists. */
export function newId(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  return Math.random().toString(36).slice(2) + Date.now().toString(36);
}

/** The current instant as ISO 8601 UTC with milliseconds. */
export function nowInstant(): string {
  return new Date().toISOString();
}
