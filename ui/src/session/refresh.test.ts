import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { json, jwtExpiringIn, stubFetch, text } from '../testing';
import { authStore } from './auth-store';
import { refreshAccessToken } from './refresh';
import { readSessionRecord, sessionRecords } from './session-record';

const API = 'http://127.0.0.1:4010';
const FILE = 'session-127-0-0-1-4010.json';
const SIGNED_IN = {
  deviceToken: 'device-1',
  deviceTokenApiUrl: API,
  userId: 'user-1',
  cachedAccessToken: 'stale',
  cachedTokenExpiry: 1,
  user: { userId: 'user-1', email: 'a@b.c', firstName: null, lastName: null },
  workspaces: [],
  orgId: 'org-1',
};

let host: FakeHost;

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  sessionRecords.forgetCredentialStoreState();
  host = installFakeHost({ credentialStore: false });
  host.seedFile(FILE, { session: SIGNED_IN });
  authStore.reset();
  authStore.setAccessToken('stale');
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('refreshAccessToken', () => {
  it('exchanges the device token and stores both new tokens', async () => {
    const access = jwtExpiringIn(3_600_000);
    const calls = stubFetch(() => json({ accessToken: access, deviceToken: 'device-2' }));

    expect(await refreshAccessToken()).toBe(access);

    expect(calls).toHaveLength(1);
    expect(calls[0].url).toBe(`${API}/auth/device/token`);
    expect(calls[0].headers.get('Authorization')).toBeNull();
    expect(JSON.parse(calls[0].body!)).toEqual({ userId: 'user-1', deviceToken: 'device-1' });
    expect(authStore.getState().accessToken).toBe(access);
    const record = await readSessionRecord();
    expect(record).toMatchObject({ deviceToken: 'device-2', cachedAccessToken: access });
    expect(record.cachedTokenExpiry).toBeGreaterThan(Date.now());
  });

  it('shares one exchange among concurrent callers, and starts a new one afterwards', async () => {
    const calls = stubFetch(() => json({ accessToken: 'a1', deviceToken: 'd2' }));
    const results = await Promise.all([refreshAccessToken(), refreshAccessToken(), refreshAccessToken()]);
    expect(results).toEqual(['a1', 'a1', 'a1']);
    expect(calls).toHaveLength(1);

    await refreshAccessToken();
    expect(calls).toHaveLength(2);
    expect(JSON.parse(calls[1].body!).deviceToken).toBe('d2');
  });

  it('takes the fresh token another window stored instead of exchanging the shared device token again', async () => {
    const newer = jwtExpiringIn(3_600_000);
    host.seedFile(FILE, { session: { ...SIGNED_IN, cachedAccessToken: newer, cachedTokenExpiry: Date.now() + 3_600_000 } });
    const calls = stubFetch(() => json({ message: 'device_token_reused' }, 401));

    expect(await refreshAccessToken()).toBe(newer);
    expect(calls).toHaveLength(0);
    expect(authStore.getState().accessToken).toBe(newer);
  });

  it('exchanges when the fresh-looking cached token is the one that was refused', async () => {
    const refused = jwtExpiringIn(3_600_000);
    host.seedFile(FILE, { session: { ...SIGNED_IN, cachedAccessToken: refused, cachedTokenExpiry: Date.now() + 3_600_000 } });
    authStore.setAccessToken(refused);
    const calls = stubFetch(() => json({ accessToken: 'a1', deviceToken: 'd2' }));

    expect(await refreshAccessToken()).toBe('a1');
    expect(calls).toHaveLength(1);
  });

  it('signs the page out when the service says the device token is revoked', async () => {
    stubFetch(() => json({ message: 'device_token_revoked' }, 401));
    expect(await refreshAccessToken()).toBeNull();
    expect(authStore.getState().accessToken).toBeNull();
    expect(await readSessionRecord()).toMatchObject({ deviceToken: null, userId: null, user: null, orgId: null });
  });

  it.each([
    { why: '401 with another message', response: () => json({ message: 'token expired' }, 401) },
    { why: '401 without a readable body', response: () => text('nope', 401) },
    { why: 'service unavailable', response: () => text('busy', 503) },
    { why: 'success without a device token', response: () => json({ accessToken: 'a1' }) },
    { why: 'success with an empty access token', response: () => json({ accessToken: '', deviceToken: 'd2' }) },
    { why: 'unparsable success body', response: () => text('<html>', 200) },
    {
      why: 'network failure',
      response: () => {
        throw new TypeError('Failed to fetch');
      },
    },
  ])('keeps the record and the token on a transient failure: $why', async ({ response }) => {
    stubFetch(response);
    expect(await refreshAccessToken()).toBeNull();
    expect(authStore.getState().accessToken).toBe('stale');
    expect(await readSessionRecord()).toEqual(SIGNED_IN);
  });

  it('does not call the service without a device token for this API', async () => {
    host.seedFile(FILE, { session: { ...SIGNED_IN, deviceTokenApiUrl: 'https://elsewhere.example' } });
    const calls = stubFetch(() => json({}));
    expect(await refreshAccessToken()).toBeNull();
    expect(calls).toHaveLength(0);
  });
});
