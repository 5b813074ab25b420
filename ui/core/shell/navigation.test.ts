import { describe, expect, it } from 'vitest';
import { activeNavPage, businessTree, isWidePage, pageKeys, privateTree } from './navigation';
import { greeting } from './greeting';

describe('navigation', () => {
  it('offers only registered page keys', () => {
    for (const group of [...businessTree, ...privateTree]) {
      for (const item of group.items) expect(pageKeys).toContain(item.page);
    }
  });

  it.each([
    ['wealth', 'privat', true],
    ['taxes', 'privat', true],
    ['report', 'privat', false],
    ['settings', 'privat', false],
    ['report', 'business', true],
  ] as const)('page %s in edition %s is wide: %s', (page, edition, wide) => {
    expect(isWidePage(page, edition)).toBe(wide);
  });

  it('counts the security page as "Charts" in the business tree only', () => {
    expect(activeNavPage('security', 'business')).toBe('charts');
    expect(activeNavPage('security', 'privat')).toBe('security');
  });

  it.each([
    [0, 'Guten Morgen'],
    [10, 'Guten Morgen'],
    [11, 'Guten Tag'],
    [17, 'Guten Tag'],
    [18, 'Guten Abend'],
    [23, 'Guten Abend'],
  ])('greets at %i o’clock with %s', (hour, text) => {
    expect(greeting(hour)).toBe(text);
  });
});
