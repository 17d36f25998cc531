import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { authStore, sessionRecords } from '../session';
import { setSessionToken } from '../session/testing';
import { json, stubFetch, text } from '../testing';
import { reviewRequest, reviewUrl } from './review-request';

const API = 'http://127.0.0.1:4010';

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  sessionRecords.forgetCredentialStoreState();
  const host = installFakeHost({ credentialStore: false });
  host.seedFile('session-127-0-0-1-4010.json', { session: { deviceToken: 'device-1', deviceTokenApiUrl: API, userId: 'user-1' } });
  authStore.reset();
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('review form', () => {
  it('percent-encodes both identifiers', () => {
    expect(reviewUrl('https://api.x', 'cal:1@x', '/session-review', 'org&2')).toBe(
      'https://api.x/live-session/cal%3A1%40x/session-review?organizationId=org%262',
    );
    expect(() => reviewUrl('https://api.x', 'cal/1 ?', '/session-review')).toThrow('Not a meeting id');
    expect(reviewUrl('https://api.x', 'c1', '/summary/share')).toBe('https://api.x/live-session/c1/summary/share');
  });

  it('sends only the bearer on reads, adds Content-Type on writes, and retries once after a refresh', async () => {
    let issued = 0;
    const calls = stubFetch((call) => {
      if (call.url.endsWith('/auth/device/token')) {
        issued += 1;
        return json({ accessToken: `new-${issued}`, deviceToken: `device-${issued + 1}` });
      }
      return call.headers.get('Authorization') === `Bearer new-${issued}` && issued > 0 ? json({ ok: true }) : text('', 401);
    });
    setSessionToken('old');

    const read = await reviewRequest(`${API}/live-session/c1/session-review?organizationId=o`);
    expect(read.status).toBe(200);
    expect([...calls[0].headers.keys()]).toEqual(['authorization']);
    expect(calls[0].headers.get('Authorization')).toBe('Bearer old');
    expect(calls[2].headers.get('Authorization')).toBe('Bearer new-1');

    // The session's token as the request leaves: the refreshed one, until the service refuses it too.
    setSessionToken('refused');
    await reviewRequest(`${API}/live-session/c1/summary/share`, { method: 'POST', body: '{}' });
    expect(calls[3].headers.get('Authorization')).toBe('Bearer refused');
    expect(calls[5].headers.get('Content-Type')).toBe('application/json');
    expect(calls[5].headers.get('X-Halvern-Source')).toBeNull();
    expect(calls.filter((c) => c.url.endsWith('/auth/device/token'))).toHaveLength(2);
    expect(calls).toHaveLength(6);
  });
});
