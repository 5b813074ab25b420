import { describe, expect, it } from 'vitest';
import { plural } from './plural';

describe('plural', () => {
  it.each([
    ['de', 0, '0 Buchungen'],
    ['de', 1, '1 Buchung'],
    ['de', 2, '2 Buchungen'],
    ['de', 1200, '1’200 Buchungen'],
    ['en', 1, '1 Buchung'],
    ['en', 0, '0 Buchungen'],
    // French counts 0 and 1 as singular: the singular key is the one its table translates.
    ['fr', 0, '0 Buchung'],
    ['fr', 1, '1 Buchung'],
    ['fr', 2, '2 Buchungen'],
    ['it', 1, '1 Buchung'],
    ['it', 0, '0 Buchungen'],
  ] as const)('%s %d', (language, n, text) => {
    expect(plural(n, '{0} Buchung', '{0} Buchungen', language)).toBe(text);
  });
});
