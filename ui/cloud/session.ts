// The session token of the signed-in user, held in memory for synchronous use by the service
// clients and kept in the secret store under `session-token` so that a restart stays signed in.
import { secretStore } from '../core/bridge';

const SECRET_NAME = 'session-token';

let token: string | null = null;
let touched = false;

// Restore the stored token once at start; a token set meanwhile wins.
const restored: Promise<void> = secretStore
  .get(SECRET_NAME)
  .then((stored) => {
    if (!touched && stored) token = stored;
  })
  .catch(() => undefined);

/** Settles once the stored token has been read back at start (a request made earlier waits for it). */
export function sessionTokenRestored(): Promise<void> {
  return restored;
}

export function getSessionToken(): string | null {
  return token;
}

export function setSessionToken(next: string | null): void {
  touched = true;
  token = next && next.length > 0 ? next : null;
  const done = token ? secretStore.set(SECRET_NAME, token) : secretStore.remove(SECRET_NAME);
  void done.catch(() => undefined);
}
