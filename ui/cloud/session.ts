// The session token of the signed-in account, for requests that must not wait for the secret store.
let token: string | null = null;

export function getSessionToken(): string | null {
  return token;
}

export function setSessionToken(next: string | null): void {
  token = next;
}
