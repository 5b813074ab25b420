// The number on the sidebar's chat item: the service's unread total, asked at once and every 30 s
// while someone is signed in. A failed ask keeps the last number; signing out clears it.
export const UNREAD_INTERVAL_MS = 30_000;

export interface UnreadBadgeDeps {
  readonly summary: () => Promise<number>;
  readonly signedIn: () => boolean;
  /** Calls back on every change that may have signed someone in or out; answers the unsubscribe. */
  readonly subscribe: (changed: () => void) => () => void;
  readonly setCount: (count: number) => void;
}

export function startUnreadBadge(deps: UnreadBadgeDeps): () => void {
  let timer: ReturnType<typeof setInterval> | undefined;
  let round = 0;

  const ask = (started: number) =>
    deps.summary().then(
      (count) => {
        if (started === round) deps.setCount(count);
      },
      () => undefined,
    );

  function follow(): void {
    const polling = timer !== undefined;
    if (deps.signedIn() === polling) return;
    round++;
    clearInterval(timer);
    timer = undefined;
    if (polling) {
      deps.setCount(0);
      return;
    }
    const started = round;
    void ask(started);
    timer = setInterval(() => void ask(started), UNREAD_INTERVAL_MS);
  }

  follow();
  const unsubscribe = deps.subscribe(follow);
  return () => {
    unsubscribe();
    round++;
    clearInterval(timer);
  };
}
