import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { authStore, sessionRecords } from '../session';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { setSessionToken } from '../session/testing';
import { type FetchCall, json, stubFetch, text } from '../testing';
import { setErrorReporter } from '../reporting';
import { apiRequest, type HeaderSet, reviewPath } from './api-request';

const API = 'http://127.0.0.1:4010';
const FILE = 'session-127-0-0-1-4010.json';

let reports: Record<string, unknown>[];

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  sessionRecords.forgetCredentialStoreState();
  const host = installFakeHost({ credentialStore: false });
  host.seedFile(FILE, { session: { deviceToken: 'device-1', deviceTokenApiUrl: API, userId: 'user-1' } });
  authStore.reset();
  reports = [];
  setErrorReporter((error, properties) =>
    reports.push({ message: (error as Error).message, stack: (error as Error).stack, ...properties }),
  );
});

afterEach(() => {
  setErrorReporter(null);
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** The service: the exchange hands out "fresh"; other paths answer 401 unless the bearer is "fresh". */
function service(options: { exchange?: (call: FetchCall) => Response; api?: (call: FetchCall) => Response } = {}) {
  return stubFetch((call) => {
    if (call.url.endsWith('/auth/device/token')) {
      return options.exchange?.(call) ?? json({ accessToken: 'fresh', deviceToken: 'device-2' });
    }
    if (options.api) return options.api(call);
    return call.headers.get('Authorization') === 'Bearer fresh' ? json({ ok: true }) : text('expired', 401);
  });
}

describe('apiRequest', () => {
  it('sends the base URL, bearer and source headers, with the caller’s headers winning', async () => {
    const calls = service({ api: () => json({}) });
    setSessionToken('tok');
    await apiRequest('/live-session/active?organizationId=o1', {
      method: 'POST',
      body: '{}',
      headers: { 'content-type': 'text/plain', 'X-Extra': '1' },
    });
    expect(calls[0].url).toBe(`${API}/live-session/active?organizationId=o1`);
    expect(calls[0].method).toBe('POST');
    expect(calls[0].headers.get('Content-Type')).toBe('text/plain');
    expect(calls[0].headers.get('Authorization')).toBe('Bearer tok');
    expect(calls[0].headers.get('X-Halvern-Source')).toBe('desktop');
    expect(calls[0].headers.get('X-Extra')).toBe('1');
  });

  it.each([
    ['a read', 'GET', ['authorization']],
    ['a write', 'POST', ['authorization', 'content-type']],
  ])('sends only the bearer in the review form on %s, plus Content-Type on writes', async (_why, method, names) => {
    const calls = service({ api: () => json({}) });
    setSessionToken('tok');
    await apiRequest('/live-session/c1/summary/share', { method, headerSet: 'bearer' });
    expect([...calls[0].headers.keys()].sort()).toEqual(names);
  });

  it('percent-encodes both identifiers of a review-form path, and refuses an id that would leave the meeting', () => {
    expect(reviewPath('cal:1@x', '/session-review', 'org&2')).toBe('/live-session/cal%3A1%40x/session-review?organizationId=org%262');
    expect(reviewPath('c1', '/summary/share')).toBe('/live-session/c1/summary/share');
    expect(() => reviewPath('cal/1 ?', '/session-review')).toThrow('Not a meeting id');
  });

  it('hands every answer to the caller’s parser, reporting nothing', async () => {
    service({ api: () => text('nope', 404) });
    const status = await apiRequest('/x', { parse: async (response) => response.status, report: false });
    expect(status).toBe(404);
    expect(reports).toHaveLength(0);
  });

  it('takes a 401 as the answer when told not to refresh (the analytics relay)', async () => {
    const calls = service();
    setSessionToken('old');
    await expect(apiRequest('/analytics/track', { on401: 'fail', report: false })).rejects.toThrow('API 401');
    expect(calls.map((c) => c.url.replace(API, ''))).toEqual(['/analytics/track']);
    expect(reports).toHaveLength(0);
  });

  it('sends "Bearer " alone without a token', async () => {
    const calls = service({ api: () => json({}) });
    await apiRequest('/auth/me');
    expect(calls[0].headers.get('Authorization')).toBe('Bearer');
  });

  it.each<[string, HeaderSet]>([
    ['the service form', 'service'],
    ['the review form', 'bearer'],
  ])('retries once with the refreshed token after a 401, in %s', async (_why, headerSet) => {
    const calls = service();
    setSessionToken('old');
    const response = await apiRequest('/auth/me', { headerSet });
    expect(response.status).toBe(200);
    expect(calls.map((c) => c.url.replace(API, ''))).toEqual(['/auth/me', '/auth/device/token', '/auth/me']);
    expect(calls[0].headers.get('Authorization')).toBe('Bearer old');
    expect(calls[2].headers.get('Authorization')).toBe('Bearer fresh');
  });

  it('lets three simultaneous 401s share one exchange, each retrying with its token', async () => {
    const calls = service();
    setSessionToken('old');
    const responses = await Promise.all(['/a', '/b', '/c'].map((p) => apiRequest(p)));
    expect(responses.map((r) => r.status)).toEqual([200, 200, 200]);
    expect(calls.filter((c) => c.url.endsWith('/auth/device/token'))).toHaveLength(1);
    const retries = calls.filter((c) => c.headers.get('Authorization') === 'Bearer fresh');
    expect(retries.map((c) => c.url.replace(API, '')).sort()).toEqual(['/a', '/b', '/c']);
  });

  it('raises the 401 after a retry that is refused again, and never retries twice', async () => {
    const calls = service({ api: () => text('still no', 401) });
    setSessionToken('old');
    await expect(apiRequest('/auth/me')).rejects.toThrow('API 401: /auth/me — still no');
    expect(calls.filter((c) => c.url.endsWith('/auth/me'))).toHaveLength(2);
    expect(reports[0]).toMatchObject({ source: 'api', status: 401, retriedAfter401: true, method: 'GET' });
  });

  it('does not resend when the refresh yields no token', async () => {
    const calls = service({ exchange: () => text('down', 503) });
    setSessionToken('old');
    await expect(apiRequest('/auth/me')).rejects.toThrow('API 401: /auth/me — expired');
    expect(calls.filter((c) => c.url.endsWith('/auth/me'))).toHaveLength(1);
    expect(reports.at(-1)).toMatchObject({ path: '/auth/me', retriedAfter401: false });
  });

  it('carries the whole body in the error but reports only 500 characters of it', async () => {
    const body = 'x'.repeat(2_000);
    service({ api: () => text(body, 500) });
    await expect(apiRequest('/usage?organizationId=o1')).rejects.toThrow(
      `API 500: /usage?organizationId=o1 — ${body}`,
    );
    expect(reports).toHaveLength(1);
    expect(reports[0]).toMatchObject({ status: 500, path: '/usage?organizationId=o1', body: body.slice(0, 500) });
    // The message and the stack repeat the body: they are cut as well.
    expect(reports[0].message).toBe(`API 500: /usage?organizationId=o1 — ${body}`.slice(0, 500));
    expect((reports[0].stack as string).length).toBeLessThanOrEqual(500);
  });

  it('reports a network failure and raises it unchanged', async () => {
    const failure = new TypeError('Failed to fetch');
    stubFetch(() => {
      throw failure;
    });
    await expect(apiRequest('/workspaces')).rejects.toBe(failure);
    expect(reports[0]).toMatchObject({ source: 'api', path: '/workspaces', status: 0, networkError: true });
  });
});
