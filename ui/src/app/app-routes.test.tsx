import { screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { authStore } from '../session';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../host/testing';
import { stubFetch, text } from '../testing';
import { resetStartRoute } from './start-route';
import { loadAllScreens, renderApp } from './testing/render-app';

// Screens load lazily; have their code ready so the waits below measure the app, not the module loader.
beforeAll(loadAllScreens);

let host: FakeHost;

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  host = installFakeHost();
  resetStartRoute();
  authStore.reset();
  stubFetch(() => text('offline', 503));
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const location = () => screen.getByTestId('location').textContent;

describe('route guard', () => {
  it.each([
    ['the meetings list', '/sessions'],
    ['a live session', '/live/abc?tab=analysis'],
    ['an unknown path', '/no/such/page'],
    ['the root', '/'],
  ])('sends a signed-out user from %s to the sign-in screen', async (_why, route) => {
    renderApp(route, { isLoggedIn: false });
    await waitFor(() => expect(location()).toBe('/auth'));
  });

  it('sends a signed-in user from an unknown path to the meetings list, inside the frame', async () => {
    renderApp('/no/such/page', { isLoggedIn: true });
    await waitFor(() => expect(location()).toBe('/sessions'));
    expect(screen.getByRole('navigation')).toBeInTheDocument();
  });

  it.each([
    ['an encoded way up a level', '/live/..%2F..%2Fauth%2Fme'],
    ['dots alone', '/live/..%2E'],
    ['an encoded slash', '/live/a%2Fb'],
  ])('sends a signed-in user from a live route with %s to the meetings list, reading nothing of it', async (_why, route) => {
    const calls = stubFetch(() => text('offline', 503));
    renderApp(route, { isLoggedIn: true });
    await waitFor(() => expect(location()).toBe('/sessions'));
    expect(calls.filter((call) => call.url.includes('/live-session/') && !/live-session\/(active|history|credits)/.test(call.url))).toEqual([]);
  });

  it('draws no widget for a route whose id is not a meeting id', async () => {
    renderApp('/widget/..%2Fauth', { isLoggedIn: false });
    await waitFor(() => expect(location()).toBe('/widget/..%2Fauth'));
    expect(screen.queryByRole('main', { name: 'Orin live coaching' })).not.toBeInTheDocument();
  });

  it('shows only a spinner while the sign-in state is still loading', () => {
    renderApp('/sessions', { loading: true });
    expect(location()).toBe('/sessions');
    expect(screen.getByRole('status', { name: 'Checking your sign-in…' })).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).not.toBeInTheDocument();
    expect(screen.queryByRole('main')).not.toBeInTheDocument();
  });

  it('shows the widget route without the guard and without the navigation column', async () => {
    renderApp('/widget/abc', { isLoggedIn: false });
    expect(await screen.findByRole('main', { name: 'Orin live coaching' })).toBeInTheDocument();
    expect(location()).toBe('/widget/abc');
    expect(screen.queryByRole('navigation')).not.toBeInTheDocument();
  });
});

describe('a start from a link to a meeting', () => {
  it('opens the meeting from "/" without loading the meetings list on the way', async () => {
    host.handle('deep-link|get_current', () => ['halvern://sessions', 'halvern://live/abc?tab=analysis']);
    const calls = stubFetch(() => text('offline', 503));
    renderApp('/', { isLoggedIn: true });
    await waitFor(() => expect(location()).toBe('/live/abc?tab=analysis'));
    expect(calls.filter((call) => call.url.includes('/live-session/history'))).toEqual([]);
  });

  it.each([
    ['no link', []],
    ['only links that open no meeting', ['halvern://sessions', 'halvern://live/..%2Fauth']],
  ])('goes to the meetings list with %s', async (_why, links) => {
    host.handle('deep-link|get_current', () => links);
    renderApp('/', { isLoggedIn: true });
    await waitFor(() => expect(location()).toBe('/sessions'));
  });

  it('keeps the meeting for after the sign-in, and follows it once', async () => {
    host.handle('deep-link|get_current', () => ['halvern://live/abc']);
    const signedOut = renderApp('/', { isLoggedIn: false });
    await waitFor(() => expect(location()).toBe('/auth'));
    signedOut.unmount();
    // The sign-in screen sends a newly signed-in user to "/".
    const signedIn = renderApp('/', { isLoggedIn: true });
    await waitFor(() => expect(location()).toBe('/live/abc'));
    signedIn.unmount();
    renderApp('/', { isLoggedIn: true });
    await waitFor(() => expect(location()).toBe('/sessions'));
    expect(host.callsTo('deep-link|get_current')).toHaveLength(1);
  });
});
