// Stand-in for the sample document until the shell's version lands: an empty document.
import { emptyDocument } from './document';
import type { PersistedDocument } from './types';

export function sampleDocument(_options?: { now?: Date; random?: () => number }): PersistedDocument {
  return emptyDocument();
}
