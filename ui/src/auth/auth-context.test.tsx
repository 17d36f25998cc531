import { act, render, screen, waitFor } from '@testing-library/react';
import { type ReactElement, useContext } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { deferred, json, jwtExpiringIn, renderWithProviders, settle, stubFetch } from '../testing';
import { authStore, readSessionRecord, refreshAccessToken, sessionRecords, useAuthStore } from '../session';
import { AuthContext, AuthProvider, STARTUP_TIMEOUT_MS, useAuth } from './auth-context';

/** The page's providers with the real sign-in state against the fake host. */
function renderWithAuth(ui: ReactElement, options?: Parameters<typeof renderWithProviders>[1]) {
  return renderWithProviders(<AuthProvider>{ui}</AuthProvider>, options);
}

const API = 'http://127.0.0.1:4010';
const FILE = 'session-127-0-0-1-4010.json';

/** The context's phase, and the token the session holds meanwhile (`held`): the context itself carries none. */
function Probe() {
  const { loading, isLoggedIn } = useAuth();
  const held = useAuthStore((s) => s.accessToken);
  return <output data-testid="auth">{JSON.stringify({ loading, isLoggedIn, held })}</output>;
}

function authState() {
  return JSON.parse(screen.getByTestId('auth').textContent!) as {
    loading: boolean;
    isLoggedIn: boolean;
    held: string | null;
  };
}

function seed(host: FakeHost, session: Record<string, unknown>) {
  host.seedFile(FILE, {
    session: { deviceToken: 'device-1', deviceTokenApiUrl: API, userId: 'user-1', ...session },
  });
}

let host: FakeHost;

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  sessionRecords.forgetCredentialStoreState();
  host = installFakeHost({ credentialStore: false });
  authStore.reset();
});

afterEach(() => {
  uninstallFakeHost();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('AuthProvider start-up', () => {
  it('uses a cached token with 61 s left without any request', async () => {
    const cached = jwtExpiringIn(61_000);
    seed(host, { cachedAccessToken: cached, cachedTokenExpiry: Date.now() + 61_000 });
    const calls = stubFetch(() => json({}));
    renderWithAuth(<Probe />);
    await waitFor(() => expect(authState()).toEqual({ loading: false, isLoggedIn: true, held: cached }));
    expect(calls.filter((c) => c.url.endsWith('/auth/device/token'))).toHaveLength(0);
    expect(authStore.getState().accessToken).toBe(cached);
  });

  it('exchanges when the cached token has 59 s left', async () => {
    seed(host, { cachedAccessToken: 'cached', cachedTokenExpiry: Date.now() + 59_000 });
    const calls = stubFetch(() => json({ accessToken: 'new-access', deviceToken: 'device-2' }));
    renderWithAuth(<Probe />);
    await waitFor(() => expect(authState()).toEqual({ loading: false, isLoggedIn: true, held: 'new-access' }));
    expect(calls.filter((c) => c.url.endsWith('/auth/device/token'))).toHaveLength(1);
  });

  it('shows the sign-in screen when nothing is stored', async () => {
    stubFetch(() => json({}));
    renderWithAuth(<Probe />);
    await waitFor(() => expect(authState()).toEqual({ loading: false, isLoggedIn: false, held: null }));
  });

  it('gives up waiting at 8 s and still signs in when a slow exchange answers', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    seed(host, {});
    const answer = deferred<Response>();
    stubFetch(() => answer.promise);
    renderWithAuth(<Probe />);

    await settle(STARTUP_TIMEOUT_MS - 1);
    expect(authState().loading).toBe(true);
    await settle(1);
    expect(authState()).toEqual({ loading: false, isLoggedIn: false, held: null });

    vi.useRealTimers();
    await act(async () => answer.resolve(json({ accessToken: 'late', deviceToken: 'device-2' })));
    await waitFor(() => expect(authState()).toEqual({ loading: false, isLoggedIn: true, held: 'late' }));
  });

  it('hands out a token refreshed elsewhere in the page', async () => {
    seed(host, { cachedAccessToken: 'cached', cachedTokenExpiry: Date.now() + 3_600_000 });
    stubFetch(() => json({ accessToken: 'refreshed', deviceToken: 'device-2' }));
    renderWithAuth(<Probe />);
    await waitFor(() => expect(authState().held).toBe('cached'));

    await act(async () => {
      await refreshAccessToken();
    });
    expect(authState()).toEqual({ loading: false, isLoggedIn: true, held: 'refreshed' });
  });

  it('signs out when a refresh elsewhere finds the device token revoked', async () => {
    seed(host, { cachedAccessToken: 'cached', cachedTokenExpiry: Date.now() + 3_600_000 });
    stubFetch(() => json({ message: 'device_token_revoked' }, 401));
    renderWithAuth(<Probe />);
    await waitFor(() => expect(authState().isLoggedIn).toBe(true));

    await act(async () => {
      await refreshAccessToken();
    });
    expect(authState()).toEqual({ loading: false, isLoggedIn: false, held: null });
    expect((await readSessionRecord()).deviceToken).toBeNull();
  });

  it('asks for notification permission once signed in, in the main window', async () => {
    seed(host, { cachedAccessToken: 'cached', cachedTokenExpiry: Date.now() + 3_600_000 });
    host.handle('notification|is_permission_granted', () => false);
    stubFetch(() => json({}));
    renderWithAuth(<Probe />);
    await waitFor(() => expect(host.callsTo('notification|request_permission')).toHaveLength(1));
  });
});

describe('signOut', () => {
  it('clears the state and the whole record without calling the service', async () => {
    seed(host, { cachedAccessToken: 'cached', cachedTokenExpiry: Date.now() + 3_600_000, orgId: 'org-1' });
    const calls = stubFetch(() => json({}));
    let signOut: () => Promise<void> = async () => {};
    function Grab() {
      signOut = useAuth().signOut;
      return null;
    }
    renderWithAuth(
      <>
        <Probe />
        <Grab />
      </>,
    );
    await waitFor(() => expect(authState().isLoggedIn).toBe(true));
    await act(() => signOut());

    expect(authState()).toEqual({ loading: false, isLoggedIn: false, held: null });
    expect(authStore.getState()).toMatchObject({ accessToken: null, orgId: null, user: null });
    expect(await readSessionRecord()).toMatchObject({ deviceToken: null, userId: null, orgId: null });
    expect(calls.filter((c) => !c.url.endsWith('/analytics/track'))).toHaveLength(0);
  });
});

describe('signOut during a running exchange', () => {
  /** The Web Locks the two windows share, reduced to one FIFO lock. */
  function installFakeLocks() {
    let tail: Promise<unknown> = Promise.resolve();
    const locks = {
      request: (_name: string, work: () => Promise<unknown>) => {
        const run = tail.then(work, work);
        tail = run.catch(() => undefined);
        return run;
      },
    };
    Object.defineProperty(navigator, 'locks', { value: locks, configurable: true });
    return () => Reflect.deleteProperty(navigator, 'locks');
  }

  it.each([
    ['in this window', false],
    ['ordered by the cross-window lock', true],
  ])('wins: the exchange’s tokens are neither stored nor used (%s)', async (_why, withLocks) => {
    const removeLocks = withLocks ? installFakeLocks() : () => true;
    try {
      seed(host, { cachedAccessToken: 'cached', cachedTokenExpiry: Date.now() + 3_600_000 });
      const answer = deferred<Response>();
      const calls = stubFetch((call) => (call.url.endsWith('/auth/device/token') ? answer.promise : json({})));
      let signOut: () => Promise<void> = async () => {};
      function Grab() {
        signOut = useAuth().signOut;
        return null;
      }
      renderWithAuth(
        <>
          <Probe />
          <Grab />
        </>,
      );
      await waitFor(() => expect(authState().isLoggedIn).toBe(true));

      // A refresh (a 401, a focus re-check, the widget's stream) is waiting for the service when the user leaves.
      const refreshed = refreshAccessToken();
      await waitFor(() => expect(calls.some((c) => c.url.endsWith('/auth/device/token'))).toBe(true));
      let signedOut!: Promise<void>;
      act(() => {
        signedOut = signOut();
      });
      answer.resolve(json({ accessToken: jwtExpiringIn(3_600_000), deviceToken: 'device-2' }));
      await act(async () => {
        await signedOut;
      });

      expect(await refreshed).toBeNull();
      expect(authStore.getState().accessToken).toBeNull();
      expect(authState()).toEqual({ loading: false, isLoggedIn: false, held: null });
      expect(await readSessionRecord()).toMatchObject({ deviceToken: null, cachedAccessToken: null, userId: null });
      expect(JSON.stringify(host.files.get(FILE))).not.toContain('device-2');
    } finally {
      removeLocks();
    }
  });
});

it('without a provider, a screen sees a signed-out, loading context', () => {
  let seen: unknown;
  function Read() {
    const { signOut, ...rest } = useContext(AuthContext);
    seen = { ...rest, signOut: typeof signOut };
    return null;
  }
  render(<Read />);
  expect(seen).toEqual({ isLoggedIn: false, loading: true, signOut: 'function' });
});
