import { fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, type Mock, vi } from 'vitest';
import { renderWithProviders } from '../testing';
import { INITIAL_UPDATER_STATE, type UpdaterState } from './logic/update-state';
import { UpdateBanner } from './update-banner';
import type { UpdaterStore } from './updater-store';

type Op = Exclude<keyof UpdaterStore, 'get' | 'subscribe'>;

function storeIn(fields: Partial<UpdaterState>): UpdaterStore & Record<Op, Mock> {
  const state: UpdaterState = { ...INITIAL_UPDATER_STATE, update: { rid: 1, version: '2.3.0' }, version: '2.3.0', ...fields };
  const ops = {
    check: vi.fn(),
    download: vi.fn(),
    retry: vi.fn(),
    installAndRelaunch: vi.fn(),
    defer: vi.fn(),
    dismissBanner: vi.fn(),
    setLiveSessionActive: vi.fn(),
  };
  return { get: () => state, subscribe: () => () => undefined, ...ops } as unknown as UpdaterStore & Record<Op, Mock>;
}

describe('update banner', () => {
  it.each([
    { situation: 'installing', state: { phase: 'installing', bannerDismissed: true }, text: 'Installing update — Halvern will restart…', buttons: [] },
    { situation: 'user-started download', state: { phase: 'downloading', downloadRequested: true, progress: 42 }, text: 'Downloading Halvern… 42%', buttons: [] },
    { situation: 'user-started download without a total', state: { phase: 'downloading', downloadRequested: true, progress: null }, text: 'Downloading Halvern… 0%', buttons: [] },
    // A failure in the user's words where its kind is known; the host's own text only where it is not.
    { situation: 'failed: damaged', state: { phase: 'failed', error: 'the signature does not match the downloaded file' }, text: 'The download was damaged or not from Halvern — try again', buttons: ['Try again', 'Dismiss'] },
    { situation: 'failed: unreachable', state: { phase: 'failed', error: 'could not check for updates: Connection refused' }, text: "Couldn't reach the update server — check your connection and try again", buttons: ['Try again', 'Dismiss'] },
    { situation: 'failed: other', state: { phase: 'failed', error: 'could not replace the program: Permission denied' }, text: 'Update failed: could not replace the program: Permission denied', buttons: ['Try again', 'Dismiss'] },
    { situation: 'deferred', state: { phase: 'deferred' }, text: 'Halvern 2.3.0 will download after your live session ends.', buttons: ['Download now', 'Dismiss'] },
    { situation: 'ready', state: { phase: 'ready' }, text: 'Halvern 2.3.0 is ready to install.', buttons: ['Restart now', 'Later'] },
    // A package manager installed the program: no "Restart now", no download; how to get it instead.
    { situation: 'from the package manager', state: { phase: 'available', packageManaged: true }, text: 'Halvern 2.3.0 is available. Update it with your package manager, for example: sudo apt upgrade', buttons: ['Dismiss'] },
  ] as const)('$situation', ({ state, text, buttons }) => {
    renderWithProviders(<UpdateBanner store={storeIn(state as Partial<UpdaterState>)} />);
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.queryAllByRole('button').map((b) => b.getAttribute('aria-label') ?? b.textContent)).toEqual(buttons);
  });

  it.each([
    { name: 'a background download', state: { phase: 'downloading', downloadRequested: false } },
    { name: 'a dismissed ready banner', state: { phase: 'ready', bannerDismissed: true } },
    { name: 'a dismissed failure', state: { phase: 'failed', bannerDismissed: true, error: 'x' } },
    { name: 'checking', state: { phase: 'checking' } },
    { name: 'available (automatic downloads off)', state: { phase: 'available' } },
    { name: 'a dismissed package-manager notice', state: { phase: 'available', packageManaged: true, bannerDismissed: true } },
  ] as const)('shows nothing for $name', ({ state }) => {
    renderWithProviders(<UpdateBanner store={storeIn(state as Partial<UpdaterState>)} />);
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each([
    { state: { phase: 'ready' }, button: 'Restart now', op: 'installAndRelaunch' },
    { state: { phase: 'ready' }, button: 'Later', op: 'defer' },
    { state: { phase: 'deferred' }, button: 'Download now', op: 'download' },
    { state: { phase: 'failed', error: 'x' }, button: 'Try again', op: 'retry' },
    { state: { phase: 'failed', error: 'x' }, button: 'Dismiss', op: 'dismissBanner' },
  ] as const)('"$button" runs $op', ({ state, button, op }) => {
    const store = storeIn(state as Partial<UpdaterState>);
    renderWithProviders(<UpdateBanner store={store} />);
    fireEvent.click(screen.getByRole('button', { name: button }));
    expect(store[op]).toHaveBeenCalledTimes(1);
    if (op === 'download') expect(store.download).toHaveBeenCalledWith(true);
  });

  it('shows a failure text from the host as text, not markup', () => {
    renderWithProviders(
      <UpdateBanner store={storeIn({ phase: 'failed', error: '<img src=x onerror=alert(1)>' })} />,
    );
    expect(screen.getByText('Update failed: <img src=x onerror=alert(1)>')).toBeInTheDocument();
    expect(document.querySelector('img')).toBeNull();
  });

  it('keeps the technical reason of a failure under "Details"', () => {
    renderWithProviders(
      <UpdateBanner store={storeIn({ phase: 'failed', error: 'the signature does not match the downloaded file' })} />,
    );
    const details = screen.getByText('Details').closest('details');
    expect(details).not.toBeNull();
    expect(details).toHaveTextContent('the signature does not match the downloaded file');
    expect(screen.getByRole('alert')).not.toHaveTextContent(/^Update failed/);
  });
});
