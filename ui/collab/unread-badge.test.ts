import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { startUnreadBadge, UNREAD_INTERVAL_MS } from './unread-badge';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('asks at once and every 30 s while signed in, keeps the last number on failure and clears it at sign-out', async () => {
  let signedIn = true;
  let listener = () => {};
  const answers: (number | Error)[] = [3, new Error('Server nicht erreichbar.'), 5, 9];
  const shown: number[] = [];
  const stop = startUnreadBadge({
    summary: async () => {
      const a = answers.shift()!;
      if (a instanceof Error) throw a;
      return a;
    },
    signedIn: () => signedIn,
    subscribe: (l) => ((listener = l), () => {}),
    setCount: (n) => shown.push(n),
  });
  await vi.advanceTimersByTimeAsync(0);
  await vi.advanceTimersByTimeAsync(UNREAD_INTERVAL_MS);
  await vi.advanceTimersByTimeAsync(UNREAD_INTERVAL_MS);
  expect(shown).toEqual([3, 5]);
  signedIn = false;
  listener();
  await vi.advanceTimersByTimeAsync(UNREAD_INTERVAL_MS * 3);
  expect(shown).toEqual([3, 5, 0]);
  expect(answers).toEqual([9]);
  stop();
});
