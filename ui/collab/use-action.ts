// One user action at a time, with its failure as the German text to show.
import { useState } from 'react';
import { errorText } from './error-text';

export function useAction() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  /** Runs unless one is running; true when it succeeded, else its failure is in `error`. */
  async function run(action: () => Promise<unknown>): Promise<boolean> {
    if (busy) return false;
    setBusy(true);
    setError('');
    try {
      await action();
      return true;
    } catch (e) {
      setError(errorText(e));
      return false;
    } finally {
      setBusy(false);
    }
  }
  return { busy, error, setError, run };
}
