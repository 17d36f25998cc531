import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { authStore, readSessionRecord, sessionRecords } from '../session';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { stubFetch, text } from '../testing';
import { loadAllScreens, renderApp } from './testing/render-app';

const workspaces = [
  { organizationId: 'org-1', name: 'Northwind Sales', slug: null, roleTitle: 'Member' },
  { organizationId: 'org-2', name: 'Globex EMEA', slug: null, roleTitle: 'Member' },
];

let host: FakeHost;

function signIn() {
  authStore.setAccessToken('token');
  authStore.setUser({ userId: 'u1', email: 'ana@example.com', firstName: 'Ana', lastName: 'Silva' });
  authStore.setWorkspaces(workspaces, 'org-1');
  authStore.setBootstrapped();
}

function renderFrame(route: string) {
  return renderApp(route, { isLoggedIn: true });
}

const location = () => screen.getByTestId('location').textContent;
const captureCalls = () => host.callsTo('set_screen_capture_protection');

// Screens load lazily; have their code ready so the waits below measure the app, not the module loader.
beforeAll(loadAllScreens);

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  localStorage.clear();
  sessionRecords.forgetCredentialStoreState();
  host = installFakeHost({ windows: ['main'] });
  authStore.reset();
  signIn();
  // Every service read fails: the frame must work without the service.
  stubFetch(() => text('offline', 503));
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('AppLayout', () => {
  it('applies both stored screen-capture preferences on mount, even without a widget window', async () => {
    host.seedFile('settings.json', { settings: { screenCaptureProtection: false } });
    renderFrame('/sessions');
    await waitFor(() => expect(captureCalls()).toHaveLength(2));
    expect(captureCalls()).toEqual(
      expect.arrayContaining([
        { label: 'main', protected: false },
        { label: 'widget', protected: true },
      ]),
    );
  });

  it('switching workspace lands on the meetings list, remembers it and hides an open widget', async () => {
    host.windows = ['main', 'widget'];
    renderFrame('/live/abc');
    fireEvent.click(await screen.findByRole('button', { name: /Switch workspace/ }));
    fireEvent.click(await screen.findByRole('menuitemradio', { name: /Globex EMEA/ }));

    await waitFor(() => expect(host.callsTo('window|hide')).toEqual([{ label: 'widget' }]));
    expect(location()).toBe('/sessions');
    expect(authStore.getState().orgId).toBe('org-2');
    await waitFor(async () => expect((await readSessionRecord()).orgId).toBe('org-2'));
  });

  it('choosing the current workspace changes nothing', async () => {
    host.windows = ['main', 'widget'];
    renderFrame('/live/abc');
    fireEvent.click(await screen.findByRole('button', { name: /Switch workspace/ }));
    fireEvent.click(await screen.findByRole('menuitemradio', { name: /Northwind Sales/ }));
    await act(() => Promise.resolve());
    expect(location()).toBe('/live/abc');
    expect(host.callsTo('window|hide')).toEqual([]);
  });

  it('follows the first live link of a deep-link batch, keeping its query', async () => {
    renderFrame('/sessions');
    await waitFor(() => expect(host.listenerCount('deep-link://new-url')).toBe(1));
    act(() => host.emit('deep-link://new-url', ['halvern://sessions', 'halvern-dev://live/abc?tab=analysis', 'halvern://live/zzz']));
    await waitFor(() => expect(location()).toBe('/live/abc?tab=analysis'));
  });

  it('navigates to a live session even when the window cannot be brought forward', async () => {
    host.handle('window|unminimize', () => {
      throw new Error('no window manager');
    });
    renderFrame('/sessions');
    await waitFor(() => expect(host.listenerCount('navigate-to-live')).toBe(1));
    act(() => host.emit('navigate-to-live', { calendarEventId: 'evt-9' }));
    await waitFor(() => expect(location()).toBe('/live/evt-9'));
    expect(console.warn).toHaveBeenCalledWith('Could not unminimize/focus window:', expect.anything());
  });

  async function openScreenSharingMenu() {
    renderFrame('/sessions');
    await waitFor(() => expect(captureCalls()).toHaveLength(2));
    fireEvent.click(screen.getByRole('button', { name: /Account and preferences/ }));
    fireEvent.click(await screen.findByRole('menuitem', { name: /Screen sharing/ }));
  }

  it('toggling a window in the screen-sharing menu saves the whole settings record and applies it', async () => {
    uninstallFakeHost();
    host = installFakeHost({ windows: ['main'], captureProtectionSupported: true });
    await openScreenSharingMenu();
    const app = await screen.findByRole('menuitemcheckbox', { name: /App window/ });
    // Both windows start hidden; the entry says so in words (and so in its accessible name), not only with a switch.
    expect(app).toHaveAccessibleName('App window Hidden from screen sharing');
    expect(app).toBeEnabled();
    fireEvent.click(app);

    await waitFor(() => expect(captureCalls()).toHaveLength(3));
    expect(captureCalls()[2]).toEqual({ label: 'main', protected: false });
    expect(host.savedFiles.get('settings.json')).toEqual({
      settings: {
        screenCaptureProtection: false,
        widgetScreenCaptureProtection: true,
        autoDownloadUpdates: true,
        autoOpenWidgetOnMeetingStart: false,
        pendingUpdateVersion: null,
        widgetShortcut: 'Ctrl+Alt+Space',
      },
    });
    expect(app).toHaveAccessibleName('App window Visible when you share your screen');
  });

  it('offers no screen-sharing switch where the system cannot hide windows, and saves nothing', async () => {
    await openScreenSharingMenu();
    const app = await screen.findByRole('menuitem', { name: /App window/ });
    const widget = screen.getByRole('menuitem', { name: /Coaching widget/ });
    for (const entry of [app, widget]) {
      expect(entry).toHaveAttribute('aria-disabled', 'true');
      expect(entry).toHaveTextContent('Not available');
    }
    expect(screen.getByText("This system can't hide windows from screen sharing.")).toBeInTheDocument();
    expect(screen.queryByText('Hidden from sharing')).not.toBeInTheDocument();

    fireEvent.click(app);
    await act(() => Promise.resolve());
    expect(captureCalls()).toHaveLength(2);
    expect(host.savedFiles.get('settings.json')).toBeUndefined();
  });

  it('shows the widget shortcut the host holds, says when another program holds it, and saves a new choice', async () => {
    host.handle('global_shortcut_state', () => ({ shortcut: 'Ctrl+Alt+Space', state: 'taken' }));
    renderFrame('/sessions');
    fireEvent.click(await screen.findByRole('button', { name: /Account and preferences/ }));
    const entry = await screen.findByRole('menuitem', { name: /Widget shortcut/ });
    await waitFor(() => expect(entry).toHaveAccessibleName('Widget shortcut In use by another program'));
    fireEvent.click(entry);
    const held = await screen.findByRole('menuitemradio', { name: 'Ctrl+Alt+Space' });
    expect(held).toBeChecked();
    expect(held).toHaveAccessibleDescription('Ctrl+Alt+Space is in use by another program. Choose another one.');

    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Ctrl+Shift+Space' }));
    await waitFor(() => expect(entry).toHaveAccessibleName('Widget shortcut Ctrl+Shift+Space'));
    expect(host.callsTo('set_global_shortcut')).toEqual([{ shortcut: 'Ctrl+Shift+Space' }]);
    await waitFor(() =>
      expect(host.savedFiles.get('settings.json')).toMatchObject({ settings: { widgetShortcut: 'Ctrl+Shift+Space' } }),
    );
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'None' }));
    await waitFor(() => expect(entry).toHaveAccessibleName('Widget shortcut None'));
    expect(host.callsTo('set_global_shortcut').at(-1)).toEqual({ shortcut: '' });
  });

  it.each([
    ['active', 'Ctrl+Alt+Space', 'Shows or hides the widget for the live call from any application, and puts the cursor in its question box.'],
    ['unsupported', 'Not available on this desktop', 'This desktop does not let programs use global shortcuts. Open the widget from Halvern instead.'],
    ['invalid', 'Cannot be used as a shortcut', 'Shows or hides the widget for the live call from any application, and puts the cursor in its question box.'],
  ] as const)('says in Preferences what the desktop made of the shortcut: %s', async (state, detail, note) => {
    host.handle('global_shortcut_state', () => ({ shortcut: 'Ctrl+Alt+Space', state }));
    renderFrame('/sessions');
    fireEvent.click(await screen.findByRole('button', { name: /Account and preferences/ }));
    const entry = await screen.findByRole('menuitem', { name: /Widget shortcut/ });
    await waitFor(() => expect(entry).toHaveAccessibleName(`Widget shortcut ${detail}`));
    fireEvent.click(entry);
    expect(await screen.findByRole('menuitemradio', { name: 'Ctrl+Alt+Space' })).toHaveAccessibleDescription(note);
  });

  it('switches every text to the chosen language at once and remembers it', async () => {
    renderFrame('/sessions');
    fireEvent.click(await screen.findByRole('button', { name: /Account and preferences/ }));
    fireEvent.click(await screen.findByRole('menuitem', { name: /English/ }));
    // Each choice goes by its name alone: a flag stands for a country, not a language.
    const choices = await screen.findAllByRole('menuitemradio');
    expect(choices.map((c) => c.textContent)).toEqual(['English', 'Español', 'Italiano', 'Ελληνικά', 'Português'].map((n) => expect.stringContaining(n)));
    for (const choice of choices) expect(choice.querySelector('[data-position="left"] svg'), choice.textContent ?? '').toBeNull();
    fireEvent.click(await screen.findByRole('menuitemradio', { name: 'Ελληνικά' }));

    expect(await screen.findByRole('link', { name: 'Συσκέψεις' })).toBeInTheDocument();
    expect(localStorage.getItem('halvern-lang')).toBe('el');
  });

  it('in a narrow window the drawer takes the keyboard in and Escape hands it back to the burger', async () => {
    vi.spyOn(window, 'matchMedia').mockImplementation(
      (query: string) =>
        ({
          matches: query === '(max-width: 767px)',
          media: query,
          addEventListener: () => {},
          removeEventListener: () => {},
          addListener: () => {},
          removeListener: () => {},
        }) as unknown as MediaQueryList,
    );
    renderFrame('/sessions');
    const burger = await screen.findByRole('button', { name: 'Toggle sidebar' });
    expect(burger).toHaveAttribute('aria-expanded', 'false');
    fireEvent.click(burger);

    const close = await screen.findByRole('button', { name: 'Close sidebar' });
    await waitFor(() => expect(close).toHaveFocus());
    expect(screen.queryByRole('button', { name: /Collapse sidebar/ })).not.toBeInTheDocument();
    fireEvent.keyDown(close, { key: 'Escape' });
    await waitFor(() => expect(burger).toHaveAttribute('aria-expanded', 'false'));
    expect(burger).toHaveFocus();
  });
});
