import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setErrorReporter } from '../reporting';
import { authStore } from '../session';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { json, stubFetch, text } from '../testing';
import { captureException, identify, track } from './analytics';

const API = 'http://127.0.0.1:4010';

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  // A signed-in record: a refresh would find a device token to exchange.
  installFakeHost({ credentialStore: false }).seedFile('session-127-0-0-1-4010.json', {
    session: { deviceToken: 'device-1', deviceTokenApiUrl: API, userId: 'u1' },
  });
  authStore.reset();
});

afterEach(() => {
  setErrorReporter(null);
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const settled = () => new Promise((r) => setTimeout(r, 20));

describe('analytics relay', () => {
  it('posts each event with the desktop context and the current token', async () => {
    const calls = stubFetch(() => json({}));
    authStore.setAccessToken('tok');
    authStore.setUser({ userId: 'u1', email: 'e', firstName: null, lastName: null });
    authStore.setOrgId('o1');
    track('desktop_app_opened');
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    expect(calls[0].url).toBe('http://127.0.0.1:4010/analytics/track');
    expect(calls[0].headers.get('Authorization')).toBe('Bearer tok');
    expect(JSON.parse(calls[0].body!)).toEqual({
      type: 'track',
      eventName: 'desktop_app_opened',
      props: {},
      context: { source: 'desktop', userId: 'u1', orgId: 'o1' },
    });
  });

  it('ignores its own failures without reporting them back into itself', async () => {
    const reporter = vi.fn();
    setErrorReporter(reporter);
    const calls = stubFetch(() => text('down', 503));
    authStore.setAccessToken('tok');
    captureException(new Error('boom'), { source: 'auth' });
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    await new Promise((r) => setTimeout(r, 0));
    expect(JSON.parse(calls[0].body!).props).toMatchObject({ message: 'boom', source: 'auth' });
    expect(reporter).not.toHaveBeenCalled();
    expect(calls).toHaveLength(1);
  });

  it('sends nothing without a token, then sends what waited, as it was, once a token is known', async () => {
    const calls = stubFetch(() => json({}));
    authStore.setUser({ userId: 'u1', email: 'e', firstName: null, lastName: null });
    identify({ userId: 'u1' });
    track('early');
    await settled();
    expect(calls).toHaveLength(0);

    authStore.setOrgId('o2');
    authStore.setAccessToken('tok');
    await vi.waitFor(() => expect(calls).toHaveLength(2));
    expect(calls.every((c) => c.headers.get('Authorization') === 'Bearer tok')).toBe(true);
    expect(calls.map((c) => JSON.parse(c.body!))).toEqual([
      { type: 'identify', payload: { userId: 'u1' }, context: { source: 'desktop', userId: 'u1' } },
      { type: 'track', eventName: 'early', props: {}, context: { source: 'desktop', userId: 'u1' } },
    ]);
  });

  it('never exchanges the device token when its token is refused', async () => {
    const calls = stubFetch((call) =>
      call.url.endsWith('/auth/device/token') ? json({ accessToken: 'fresh', deviceToken: 'device-2' }) : text('', 401),
    );
    authStore.setAccessToken('expired');
    track('desktop_app_opened');
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    await settled();
    expect(calls.map((c) => c.url.replace(API, ''))).toEqual(['/analytics/track']);
  });

  it('cuts every text of an exception report to 500 characters', async () => {
    const calls = stubFetch(() => json({}));
    authStore.setAccessToken('tok');
    const body = 'b'.repeat(2_000);
    captureException(new Error(`API 500: /usage — ${body}`), { source: 'api', body, status: 500 });
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    const { props } = JSON.parse(calls[0].body!) as { props: Record<string, unknown> };
    expect(props).toMatchObject({ source: 'api', status: 500, name: 'Error' });
    for (const key of ['message', 'stack', 'body']) {
      expect(typeof props[key]).toBe('string');
      expect((props[key] as string).length).toBeLessThanOrEqual(500);
    }
    expect(props.message).toBe(`API 500: /usage — ${body}`.slice(0, 500));
  });
});
