import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../host/testing/fake-host';
import { json, stubFetch } from '../testing/fetch';
import { renderWithProviders } from '../testing/render';
import { authStore } from './auth-store';
import { reloadPage } from './reload-page';
import { readSessionRecord, sessionRecords } from './session-record';
import { SignInPage } from './sign-in-page';

vi.mock('./reload-page', () => ({ reloadPage: vi.fn() }));

const API = 'http://127.0.0.1:4010';
let host: FakeHost;
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  sessionRecords.forgetCredentialStoreState();
  host = installFakeHost({ config: { webAppBaseUrl: 'https://app.halvern.test/' } });
  authStore.reset();
  stubFetch(() => json({}));
  vi.mocked(reloadPage).mockClear();
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function pressSignIn() {
  renderWithProviders(<SignInPage />, { route: '/auth' });
  fireEvent.click(await screen.findByRole('button', { name: 'Sign in with Halvern' }));
  await waitFor(() => expect(host.callsTo('start_desktop_auth')).toHaveLength(1));
}

describe('SignInPage', () => {
  it('shows the sign-in screen in a 440 × 640 window and opens the browser at the desktop sign-in page', async () => {
    await pressSignIn();
    expect(screen.getByText('Welcome back')).toBeInTheDocument();
    expect(screen.getByText('Sign in to start live coaching')).toBeInTheDocument();
    expect(host.callsTo('window|set_size')).toEqual([{ width: 440, height: 640 }]);
    expect(host.callsTo('window|set_resizable')).toEqual([{ value: true }]);
    expect(host.callsTo('window|set_always_on_top')).toEqual([{ value: false }]);
    expect(host.callsTo('start_desktop_auth')).toEqual([{ bridgeUrl: 'https://app.halvern.test/auth/desktop' }]);
  });

  it('gives the window back its earlier size when the screen goes away after sign-in', async () => {
    sessionStorage.clear();
    host.handle('window|inner_size', () => ({ width: 1200, height: 800 }));
    const { unmount } = renderWithProviders(<SignInPage />, { route: '/auth' });
    await waitFor(() => expect(host.callsTo('window|set_size')).toEqual([{ width: 440, height: 640 }]));
    unmount();
    expect(host.callsTo('window|set_size')).toEqual([
      { width: 440, height: 640 },
      { width: 1200, height: 800 },
    ]);
    expect(sessionStorage.getItem('halvern-size-before-sign-in')).toBeNull();
  });

  it('stores the callback’s device token and user id, then reloads', async () => {
    await pressSignIn();
    host.emit('oauth://url', 'http://127.0.0.1:5555/?device_token=dev-1&user_id=user-9');
    await waitFor(() => expect(reloadPage).toHaveBeenCalledTimes(1));
    expect(await readSessionRecord()).toMatchObject({ deviceToken: 'dev-1', deviceTokenApiUrl: API, userId: 'user-9' });
    expect(host.listenerCount('oauth://url')).toBe(0);
  });

  it.each([
    ['no user id', 'http://127.0.0.1:5555/?device_token=dev-1'],
    ['no device token', 'http://127.0.0.1:5555/?user_id=user-9'],
    ['not a URL', 'garbage'],
  ])('ignores a callback with %s and stays on the screen', async (_why, url) => {
    await pressSignIn();
    host.emit('oauth://url', url);
    await waitFor(() => expect(warn).toHaveBeenCalledWith('[auth] missing token or userId — aborting'));
    expect(reloadPage).not.toHaveBeenCalled();
    expect(await readSessionRecord()).toMatchObject({ deviceToken: null, userId: null });
    expect(screen.getByRole('button', { name: 'Sign in with Halvern' })).toBeEnabled();
  });

  it('drops the subscription when the browser cannot be opened', async () => {
    host.handle('start_desktop_auth', () => {
      throw new Error('no browser');
    });
    await pressSignIn();
    await waitFor(() => expect(host.listenerCount('oauth://url')).toBe(0));
    expect(warn).toHaveBeenCalledWith('[auth] failed to open system browser:', 'no browser');
  });

  it('keeps one subscription across repeated presses', async () => {
    await pressSignIn();
    fireEvent.click(screen.getByRole('button', { name: 'Sign in with Halvern' }));
    await waitFor(() => expect(host.callsTo('start_desktop_auth')).toHaveLength(2));
    expect(host.listenerCount('oauth://url')).toBe(1);
  });
});
