import { screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { renderWithProviders } from '../testing';
import {
  createStartupGateRun,
  runStartupInstall,
  type StartupInstallDeps,
  StartupUpdateGate,
} from './startup-update-gate';
import { offer } from './testing-deps';

vi.spyOn(console, 'error').mockImplementation(() => undefined);

function deps(overrides: Partial<StartupInstallDeps> = {}) {
  const calls: string[] = [];
  const d: StartupInstallDeps = {
    pendingVersion: async () => '2.3.0',
    clearPendingVersion: async () => calls.push('clear'),
    check: async () => offer('2.3.0', 7),
    download: async (rid) => void calls.push(`download ${rid}`),
    install: async (rid) => calls.push(`install ${rid}`),
    close: async (rid) => calls.push(`close ${rid}`),
    relaunch: async () => calls.push('relaunch'),
    report: (_e, props) => calls.push(`report ${props.updater_stage}`),
    installing: () => calls.push('installing'),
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
      calls: ['installing', 'download 7', 'clear', 'install 7', 'relaunch'],
    },
    {
      name: 'a newer version is offered instead: close it, clear, start the app',
      o: { check: async () => offer('2.4.0', 8) },
      outcome: 'app',
      calls: ['installing', 'close 8', 'clear'],
    },
    { name: 'no update any more', o: { check: async () => null }, outcome: 'app', calls: ['installing', 'clear'] },
    {
      name: 'the download fails: report, clear, start the app',
      o: { download: async () => Promise.reject(new Error('the signature does not match the downloaded file')) },
      outcome: 'app',
      calls: ['installing', 'report pending-install', 'clear'],
    },
    {
      name: 'the install fails after the pending version was cleared',
      o: { install: async () => Promise.reject(new Error('could not replace the program')) },
      outcome: 'app',
      calls: ['installing', 'download 7', 'clear', 'report pending-install', 'clear'],
    },
  ])('$name', async ({ o, outcome, calls: expected }) => {
    const { d, calls } = deps(o as Partial<StartupInstallDeps>);
    expect(await runStartupInstall(d)).toBe(outcome);
    expect(calls).toEqual(expected);
  });
});

describe('StartupUpdateGate', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
  });
  afterEach(() => uninstallFakeHost());

  it('shows only "Installing update…" while the pending update installs, then restarts', async () => {
    host.seedFile('settings.json', { settings: { pendingUpdateVersion: '0.9.0' } });
    let finishDownload: () => void = () => undefined;
    host
      .handle('updater|check', () => offer('0.9.0', 3))
      .handle('updater|download', () => new Promise<null>((r) => (finishDownload = () => r(null))))
      .handle('updater|install', () => null)
      .handle('process|restart', () => null);
    renderWithProviders(<StartupUpdateGate run={createStartupGateRun()}>the app</StartupUpdateGate>);
    expect(await screen.findByText('Installing update…')).toBeInTheDocument();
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
});
