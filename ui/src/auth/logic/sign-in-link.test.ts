import { describe, expect, it } from 'vitest';
import { readCallback, signInLink } from './sign-in-link';

describe('signInLink', () => {
  it.each([
    ['no trailing slash', 'https://app.halvern.test/auth/desktop', 'https://app.halvern.test/auth/desktop?port=5123'],
    ['trailing slashes', 'https://app.halvern.test/auth/desktop//', 'https://app.halvern.test/auth/desktop?port=5123'],
    // A query already in the bridge URL is kept as it is; the port is appended the same way the host does it.
    ['a query already present', 'http://127.0.0.1:4010/auth/desktop?x=1', 'http://127.0.0.1:4010/auth/desktop?x=1?port=5123'],
  ])('appends the port to a bridge URL with %s', (_why, bridge, link) => {
    expect(signInLink(bridge, 5123)).toBe(link);
  });
});

describe('readCallback', () => {
  it.each([
    ['both parameters', 'http://127.0.0.1:5555/callback?device_token=d%2B1&user_id=u-9', { deviceToken: 'd+1', userId: 'u-9' }],
    ['no user id', 'http://127.0.0.1:5555/?device_token=d', null],
    ['an empty device token', 'http://127.0.0.1:5555/?device_token=&user_id=u', null],
    ['not a URL', 'garbage', null],
  ])('reads a callback with %s', (_why, url, expected) => {
    expect(readCallback(url)).toEqual(expected);
  });
});
