import { describe, expect, it } from 'vitest';
import { chooseServiceUrl } from './service-url';

describe('chooseServiceUrl', () => {
  const firm = 'https://kestrel.example.ch/api';
  const build = 'http://127.0.0.1:5001';
  it.each([
    ['the host’s address wins over the build’s', firm, build, firm],
    ['the build’s address in the preview', undefined, build, build],
    ['the built-in loopback address without either', undefined, undefined, 'http://127.0.0.1:47821'],
    ['a host value that is not an address is not taken', 42, undefined, 'http://127.0.0.1:47821'],
    ['an empty host value is not taken', '', build, build],
  ])('%s', (_name, fromHost, fromBuild, expected) => {
    expect(chooseServiceUrl(fromHost, fromBuild)).toBe(expected);
  });
});
