import { describe, expect, it } from 'vitest';
import { makeJwt } from '../../testing';
import { decideTokenAction, decodeJwtPayload, isTokenFresh, tokenExpiryMs } from './tokens';

const NOW = 1_700_000_000_000;

describe('decideTokenAction', () => {
  it.each([
    { why: '61 s left: the cached token is used', expiryIn: 61_000, expected: 'use-cached' },
    { why: '59 s left: inside the margin, exchange', expiryIn: 59_000, expected: 'exchange' },
    { why: 'exactly 60 s left: not fresh', expiryIn: 60_000, expected: 'exchange' },
    { why: 'already expired', expiryIn: -1, expected: 'exchange' },
  ])('$why', ({ expiryIn, expected }) => {
    expect(decideTokenAction('cached', NOW + expiryIn, 'device', 'user', NOW).kind).toBe(expected);
  });

  it.each([
    { why: 'expiry 0 (no exp claim) is never fresh', cached: 'cached', expiry: 0, device: 'd', user: 'u', expected: 'exchange' },
    { why: 'unknown expiry is never fresh', cached: 'cached', expiry: null, device: 'd', user: 'u', expected: 'exchange' },
    { why: 'no device token', cached: null, expiry: null, device: null, user: 'u', expected: 'fallthrough' },
    { why: 'no user id', cached: null, expiry: null, device: 'd', user: null, expected: 'fallthrough' },
    { why: 'a fresh expiry without a token', cached: null, expiry: NOW + 3_600_000, device: null, user: null, expected: 'fallthrough' },
  ])('$why', ({ cached, expiry, device, user, expected }) => {
    expect(decideTokenAction(cached, expiry, device, user, NOW).kind).toBe(expected);
  });

  it('hands back the cached token to use', () => {
    expect(decideTokenAction('tok', NOW + 120_000, null, null, NOW)).toEqual({ kind: 'use-cached', token: 'tok' });
  });
});

describe('token expiry', () => {
  it('reads exp in seconds as milliseconds, through url-safe base64 without padding', () => {
    // "?>" encodes to "Pz4" in base64url: '-' and '_' must be mapped back and the padding restored.
    const token = makeJwt({ exp: 1_700_000_123, note: '?>?>', name: 'Zoë' });
    expect(decodeJwtPayload(token)).toMatchObject({ note: '?>?>', name: 'Zoë' });
    expect(tokenExpiryMs(token)).toBe(1_700_000_123_000);
  });

  it.each([
    ['no exp claim', makeJwt({ sub: 'x' })],
    ['exp as a string', makeJwt({ exp: '1700000000' })],
    ['not a JWT', 'opaque-token'],
    ['payload not JSON', 'a.bm90IGpzb24.c'],
  ])('%s gives 0', (_why, token) => {
    expect(tokenExpiryMs(token)).toBe(0);
    expect(isTokenFresh(tokenExpiryMs(token), NOW)).toBe(false);
  });
});
