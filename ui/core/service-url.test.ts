import { describe, expect, it } from 'vitest';
import { chooseServiceUrl } from './service-url';

describe('chooseServiceUrl', () => {
  it.each([
    ['the host’s address wins over the build’s', 'https://kestrel.example.ch/api', 'http://127.0.0.1:5001', 'https://kestrel.example.ch/api'],
    ['the build’s address in the preview', undefined, 'http://127.0.0.1:5001', 'http://127.0.0.1:5001'],
    ['the built-in loopback address without either', undefined, undefined, 'http://127.0.0.1:47821'],
    ['a host value that is not an address is not taken', 42, undefined, 'http://127.0.0.1:47821'],
    ['an empty host value is not taken', '', 'http://127.0.0.1:5001', 'http://127.0.0.1:5001'],
  ])('%s', (_name, fromHost, fromBuild, expected) => {
    expect(chooseServiceUrl(fromHost, fromBuild)).toBe(expected);
  });
});
