import { useRef } from 'react';

/**
 * Counts the openings of a dialog. Used as the form's key, so every opening starts from the
 * defaults and no input survives from an earlier one, while the dialog itself stays mounted for
 * its closing animation.
 */
export function useOpening(open: boolean): number {
  const count = useRef(0);
  const wasOpen = useRef(false);
  if (open && !wasOpen.current) count.current += 1;
  wasOpen.current = open;
  return count.current;
}
