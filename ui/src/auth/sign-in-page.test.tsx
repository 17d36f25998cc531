import { fireEvent, screen, waitFor } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { json, renderWithProviders, stubFetch } from '../testing';
import { authStore, readSessionRecord, sessionRecords } from '../session';
import { AuthProvider } from './auth-context';
import { reloadPage } from './reload-page';
import { SignInPage } from './sign-in-page';

/** The page's providers with the real sign-in state against the fake host. */
function renderWithAuth(ui: ReactElement, options?: Parameters<typeof renderWithProviders>[1]) {
  return renderWithProviders(<AuthProvider>{ui}</AuthProvider>, options);
}

vi.mock('./reload-page', () => ({ reloadPage: vi.fn() }));

const API = 'http://127.0.0.1:4010';
let host: FakeHost;
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  sessionRecords.forgetCredentialStoreState();
  host = installFakeHost({ config: { webAppBaseUrl: 'https://app.halvern.test/' } });
  authStore.reset();
  host.handle('start_oauth_server', () => 5123).handle('opener|open_url', () => null);
  stubFetch(() => json({}));
  vi.mocked(reloadPage).mockClear();
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const LINK = 'https://app.halvern.test/auth/desktop?port=5123';

async function pressSignIn() {
  renderWithAuth(<SignInPage />, { route: '/auth' });
  fireEvent.click(await screen.findByRole('button', { name: 'Sign in with Halvern' }));
  await waitFor(() => expect(host.callsTo('start_oauth_server')).toHaveLength(1));
}

describe('SignInPage', () => {
  it('sizes the window, opens the browser at the listener’s page and says it is waiting for the browser', async () => {
    await pressSignIn();
    expect(host.callsTo('window|set_size')).toEqual([{ width: 440, height: 640 }]);
    expect(host.callsTo('window|set_resizable')).toEqual([{ value: true }]);
    expect(host.callsTo('window|set_always_on_top')).toEqual([{ value: false }]);
    await waitFor(() => expect(host.callsTo('opener|open_url')).toEqual([{ url: LINK }]));

    expect(await screen.findByText('Continue in your browser')).toBeInTheDocument();
    expect(screen.getByText('Waiting for your browser…')).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Sign-in page address' })).toHaveValue(LINK);
    expect(screen.getByRole('link', { name: 'Open the sign-in page yourself' })).toHaveAttribute('href', LINK);
    // The pressed button is gone; the keyboard lands on the way back.
    expect(screen.getByRole('button', { name: 'Cancel' })).toHaveFocus();
  });

  it('gives the window back its earlier size when the screen goes away after sign-in', async () => {
    sessionStorage.clear();
    host.handle('window|inner_size', () => ({ width: 1200, height: 800 }));
    const { unmount } = renderWithAuth(<SignInPage />, { route: '/auth' });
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
    await screen.findByText('Continue in your browser');
    host.emit('oauth://url', 'http://127.0.0.1:5123/?device_token=dev-1&user_id=user-9');
    await waitFor(() => expect(reloadPage).toHaveBeenCalledTimes(1));
    expect(screen.getByText('Signing you in…')).toBeInTheDocument();
    expect(await readSessionRecord()).toMatchObject({ deviceToken: 'dev-1', deviceTokenApiUrl: API, userId: 'user-9' });
    // One write: a sign-in is never left half stored (a user without a device token, or the reverse).
    expect(host.callsTo('store|set').filter((call) => call.key === 'session')).toHaveLength(1);
    expect(host.listenerCount('oauth://url')).toBe(0);
  });

  it.each([
    ['refuses', () => {
      throw new Error('credential store refused access: locked');
    }],
    ['does not answer', () => new Promise<never>(() => {})],
  ])('signs in without a reload when the credential store %s, keeping the tokens in memory', async (_why, failure) => {
    // A reload would start the page again from the session file, which holds no token: the sign-in would be lost.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'], shouldAdvanceTime: true });
    host.handle('secrets|set', failure);
    const calls = stubFetch((call) =>
      call.url.endsWith('/auth/device/token') ? json({ accessToken: 'access-1', deviceToken: 'dev-2' }) : json({}),
    );
    await pressSignIn();
    await screen.findByText('Continue in your browser');
    host.emit('oauth://url', 'http://127.0.0.1:5123/?device_token=dev-1&user_id=user-9');
    // A store that does not answer counts as failed after its time-out, at each write.
    await vi.waitFor(async () => {
      await vi.advanceTimersByTimeAsync(5_000);
      expect(authStore.getState().accessToken).toBe('access-1');
    });
    expect(reloadPage).not.toHaveBeenCalled();
    expect(JSON.parse(calls.find((c) => c.url.endsWith('/auth/device/token'))!.body!)).toEqual({
      userId: 'user-9',
      deviceToken: 'dev-1',
    });
    // Nothing in the clear on disk: the session file holds neither token.
    expect(JSON.stringify(host.files.get('session-127-0-0-1-4010.json'))).not.toMatch(/dev-1|dev-2|access-1/);
    vi.useRealTimers();
    sessionRecords.forgetCredentialStoreState();
  });

  it.each([
    ['no user id', 'http://127.0.0.1:5123/?device_token=dev-1'],
    ['no device token', 'http://127.0.0.1:5123/?user_id=user-9'],
    ['not a URL', 'garbage'],
  ])('refuses a callback with %s, says so and offers the button again', async (_why, url) => {
    await pressSignIn();
    await screen.findByText('Continue in your browser');
    host.emit('oauth://url', url);
    expect(await screen.findByRole('alert')).toHaveTextContent('The browser came back without your sign-in details.');
    expect(warn).toHaveBeenCalledWith('[auth] missing token or userId — aborting');
    expect(reloadPage).not.toHaveBeenCalled();
    expect(await readSessionRecord()).toMatchObject({ deviceToken: null, userId: null });
    expect(screen.getByRole('button', { name: 'Sign in with Halvern' })).toBeEnabled();
  });

  it('says why when the listener cannot be opened, and opens no browser', async () => {
    host.handle('start_oauth_server', () => {
      throw new Error('Address family not supported');
    });
    await pressSignIn();
    expect(await screen.findByRole('alert')).toHaveTextContent(
      "Halvern couldn't get ready for the sign-in (Address family not supported). Please try again.",
    );
    expect(host.listenerCount('oauth://url')).toBe(0);
    expect(host.callsTo('opener|open_url')).toEqual([]);
    expect(screen.getByRole('button', { name: 'Sign in with Halvern' })).toBeEnabled();
  });

  it('keeps waiting with the link to open by hand when the browser cannot be started', async () => {
    host.handle('opener|open_url', () => {
      throw new Error('could not start the browser firefox');
    });
    await pressSignIn();
    expect(await screen.findByRole('alert')).toHaveTextContent("Your browser didn't open (could not start the browser firefox).");
    expect(screen.getByText('Open the sign-in page in a browser on this computer to continue.')).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Sign-in page address' })).toHaveValue(LINK);

    // The page opened by hand still completes the sign-in.
    host.emit('oauth://url', 'http://127.0.0.1:5123/?device_token=dev-1&user_id=user-9');
    await waitFor(() => expect(reloadPage).toHaveBeenCalledTimes(1));
  });

  it('cancel goes back to the button and ignores a late callback; pressing again listens once', async () => {
    await pressSignIn();
    fireEvent.click(await screen.findByRole('button', { name: 'Cancel' }));
    const button = await screen.findByRole('button', { name: 'Sign in with Halvern' });
    await waitFor(() => expect(button).toHaveFocus());
    expect(host.listenerCount('oauth://url')).toBe(0);
    host.emit('oauth://url', 'http://127.0.0.1:5123/?device_token=dev-1&user_id=user-9');
    expect(reloadPage).not.toHaveBeenCalled();

    fireEvent.click(button);
    await waitFor(() => expect(host.callsTo('start_oauth_server')).toHaveLength(2));
    await screen.findByText('Continue in your browser');
    expect(host.listenerCount('oauth://url')).toBe(1);
  });

  it.each([
    ['the clipboard takes it', true, 'Copied'],
    ['the page may not write the clipboard', false, 'The link is selected: press Ctrl+C to copy it.'],
  ])('copies the link when %s', async (_why, clipboardWorks, shown) => {
    const writeText = vi.fn(() => (clipboardWorks ? Promise.resolve() : Promise.reject(new Error('denied'))));
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    document.execCommand = vi.fn(() => false);
    await pressSignIn();
    fireEvent.click(await screen.findByRole('button', { name: 'Copy link' }));
    expect(await screen.findByText(shown)).toBeInTheDocument();
    expect(writeText).toHaveBeenCalledWith(LINK);
    if (!clipboardWorks) expect(screen.getByRole('textbox', { name: 'Sign-in page address' })).toHaveFocus();
  });
});
