import { fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { renderWithProviders } from '../testing';
import {
  createStartupGateRun,
  runStartupInstall,
  type StartupInstallDeps,
  StartupUpdateGate,
} from './startup-update-gate';
import { offer } from './testing/deps';

vi.spyOn(console, 'error').mockImplementation(() => undefined);

function deps(overrides: Partial<StartupInstallDeps> = {}) {
  const calls: string[] = [];
  const d: StartupInstallDeps = {
    pendingVersion: async () => '2.3.0',
    clearPendingVersion: async () => calls.push('clear'),
    check: async () => offer('2.3.0', 7),
    download: async (rid, onEvent) => {
      calls.push(`download ${rid}`);
      onEvent({ event: 'Started', data: { contentLength: 200 } });
      onEvent({ event: 'Progress', data: { chunkLength: 50 } });
      onEvent({ event: 'Progress', data: { chunkLength: 150 } });
      onEvent({ event: 'Finished', data: null });
    },
    install: async (rid) => calls.push(`install ${rid}`),
    close: async (rid) => calls.push(`close ${rid}`),
    relaunch: async () => calls.push('relaunch'),
    report: (_e, props) => calls.push(`report ${props.updater_stage}`),
    status: (st) => calls.push(`${st.step} ${st.version} ${st.progress}`),
    ...overrides,
  };
  return { d, calls };
}

describe('start-up install', () => {
  it.each([
    { name: 'nothing pending', o: { pendingVersion: async () => null }, outcome: 'app', calls: [] },
    { name: 'the pending version cannot be read', o: { pendingVersion: async () => Promise.reject(new Error('no store')) }, outcome: 'app', calls: [] },
    {
      name: 'the pending version is still offered: download, clear, install, restart',
      o: {},
      outcome: 'restarting',
      calls: [
        'checking 2.3.0 null',
        'downloading 2.3.0 0',
        'download 7',
        'downloading 2.3.0 25',
        'downloading 2.3.0 100',
        'installing 2.3.0 100',
        'clear',
        'install 7',
        'relaunch',
      ],
    },
    {
      name: 'a newer version is offered instead: close it, clear, start the app',
      o: { check: async () => offer('2.4.0', 8) },
      outcome: 'app',
      calls: ['checking 2.3.0 null', 'close 8', 'clear'],
    },
    { name: 'no update any more', o: { check: async () => null }, outcome: 'app', calls: ['checking 2.3.0 null', 'clear'] },
    {
      name: 'the download fails: report, clear, start the app',
      o: { download: async () => Promise.reject(new Error('the signature does not match the downloaded file')) },
      outcome: 'app',
      calls: ['checking 2.3.0 null', 'downloading 2.3.0 0', 'report pending-install', 'clear'],
    },
    {
      name: 'the install fails after the pending version was cleared',
      o: { install: async () => Promise.reject(new Error('could not replace the program')) },
      outcome: 'app',
      calls: ['checking 2.3.0 null', 'downloading 2.3.0 0', 'download 7', 'downloading 2.3.0 25', 'downloading 2.3.0 100', 'installing 2.3.0 100', 'clear', 'report pending-install', 'clear'],
    },
  ])('$name', async ({ o, outcome, calls: expected }) => {
    const { d, calls } = deps(o as Partial<StartupInstallDeps>);
    expect(await runStartupInstall(d)).toBe(outcome);
    expect(calls).toEqual(expected);
  });
});

describe('start-up install: "Start without updating"', () => {
  it('during the download: the download stops, nothing installs, the pending version is cleared', async () => {
    const skip = new AbortController();
    let fail: (e: Error) => void = () => undefined;
    const { d, calls } = deps({
      download: (rid) => {
        calls.push(`download ${rid}`);
        return new Promise<void>((_resolve, reject) => (fail = reject));
      },
      // Closing the handle ends the host's download, which then fails.
      close: async (rid) => {
        calls.push(`close ${rid}`);
        fail(new Error('the download was cancelled'));
      },
    });
    const outcome = runStartupInstall(d, skip.signal);
    await vi.waitFor(() => expect(calls).toContain('download 7'));
    skip.abort();
    expect(await outcome).toBe('app');
    expect(calls.slice(-2)).toEqual(['close 7', 'clear']);
    expect(calls.filter((c) => /install|relaunch|report/.test(c))).toEqual([]);
  });

  it('while checking: the handle that comes back is closed, nothing downloads', async () => {
    const skip = new AbortController();
    let answer: () => void = () => undefined;
    const { d, calls } = deps({ check: () => new Promise((r) => (answer = () => r(offer('2.3.0', 7)))) });
    const outcome = runStartupInstall(d, skip.signal);
    await vi.waitFor(() => expect(calls).toContain('checking 2.3.0 null'));
    skip.abort();
    answer();
    expect(await outcome).toBe('app');
    expect(calls).toEqual(['checking 2.3.0 null', 'close 7', 'clear']);
  });
});

describe('StartupUpdateGate', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
  });
  afterEach(() => uninstallFakeHost());

  it('shows the version and the download\'s progress while the pending update installs, then restarts', async () => {
    host.seedFile('settings.json', { settings: { pendingUpdateVersion: '0.9.0' } });
    let finishDownload: () => void = () => undefined;
    host
      .handle('updater|check', () => offer('0.9.0', 3))
      .handle('updater|download', () => {
        host.emit('updater:download', { rid: 3, event: 'Started', data: { contentLength: 1000 } });
        host.emit('updater:download', { rid: 3, event: 'Progress', data: { chunkLength: 400 } });
        return new Promise<null>((r) => (finishDownload = () => r(null)));
      })
      .handle('updater|install', () => null)
      .handle('process|restart', () => null);
    renderWithProviders(<StartupUpdateGate run={createStartupGateRun()}>the app</StartupUpdateGate>);
    expect(await screen.findByText('Installing update…')).toBeInTheDocument();
    expect(screen.getByText('Halvern 0.9.0')).toBeInTheDocument();
    expect(await screen.findByText('Downloading… 40%')).toBeInTheDocument();
    expect(screen.getByRole('progressbar', { name: 'Update progress' })).toHaveAttribute('aria-valuenow', '40');
    expect(screen.queryByText('the app')).toBeNull();
    finishDownload();
    await vi.waitFor(() => expect(host.callsTo('process|restart')).toHaveLength(1));
    expect(host.callsTo('updater|install')).toEqual([{ rid: 3 }]);
    expect((host.savedFiles.get('settings.json')?.settings as Record<string, unknown>).pendingUpdateVersion).toBeNull();
    expect(screen.queryByText('the app')).toBeNull();
  });

  it('shows the app when nothing is pending', async () => {
    renderWithProviders(<StartupUpdateGate run={createStartupGateRun()}>the app</StartupUpdateGate>);
    expect(await screen.findByText('the app')).toBeInTheDocument();
    expect(host.callsTo('updater|check')).toEqual([]);
  });

  it('"Start without updating" shows the app at once and stops the download', async () => {
    host.seedFile('settings.json', { settings: { pendingUpdateVersion: '0.9.0' } });
    let failDownload: () => void = () => undefined;
    host
      .handle('updater|check', () => offer('0.9.0', 3))
      .handle('updater|download', () => new Promise<null>((_r, reject) => (failDownload = () => reject(new Error('the download was cancelled')))))
      .handle('resources|close', () => {
        failDownload();
        return null;
      });
    renderWithProviders(<StartupUpdateGate run={createStartupGateRun()}>the app</StartupUpdateGate>);
    fireEvent.click(await screen.findByRole('button', { name: 'Start without updating' }));
    expect(await screen.findByText('the app')).toBeInTheDocument();
    await vi.waitFor(() =>
      expect((host.savedFiles.get('settings.json')?.settings as Record<string, unknown>).pendingUpdateVersion).toBeNull(),
    );
    expect(host.callsTo('resources|close')).toEqual([{ rid: 3 }]);
    expect(host.callsTo('updater|install')).toEqual([]);
  });
});
