import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setErrorReporter } from '../api/error-report';
import { authStore } from '../auth/auth-store';
import { installFakeHost, uninstallFakeHost } from '../host/testing/fake-host';
import { json, stubFetch, text } from '../testing/fetch';
import { captureException, track } from './analytics';

beforeEach(() => {
  installFakeHost();
  authStore.reset();
});

afterEach(() => {
  setErrorReporter(null);
  uninstallFakeHost();
  vi.unstubAllGlobals();
});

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
    captureException(new Error('boom'), { source: 'auth' });
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    await new Promise((r) => setTimeout(r, 0));
    expect(JSON.parse(calls[0].body!).props).toMatchObject({ message: 'boom', source: 'auth' });
    expect(reporter).not.toHaveBeenCalled();
    expect(calls).toHaveLength(1);
  });
});
