import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { readSettings, updateSettings } from './settings-record';

let host: FakeHost;

beforeEach(() => {
  host = installFakeHost();
});

afterEach(() => {
  uninstallFakeHost();
});

describe('settings record', () => {
  it('keeps both of two changes made at once, and fields it does not know', async () => {
    host.seedFile('settings.json', { settings: { widgetMode: 'glass' } });
    await Promise.all([
      updateSettings({ autoOpenWidgetOnMeetingStart: true }),
      updateSettings({ pendingUpdateVersion: '2.3.0' }),
    ]);
    expect(host.savedFiles.get('settings.json')).toEqual({
      settings: {
        widgetMode: 'glass',
        screenCaptureProtection: true,
        widgetScreenCaptureProtection: true,
        autoDownloadUpdates: true,
        autoOpenWidgetOnMeetingStart: true,
        pendingUpdateVersion: '2.3.0',
        widgetShortcut: 'Ctrl+Alt+Space',
      },
    });
  });

  it('goes on after a failed write', async () => {
    host.handle('store|save', () => {
      throw new Error('disk full');
    });
    await expect(updateSettings({ autoDownloadUpdates: false })).rejects.toThrow('disk full');
    host.handle('store|save', () => null);
    await updateSettings({ screenCaptureProtection: false });
    expect(await readSettings()).toMatchObject({ autoDownloadUpdates: false, screenCaptureProtection: false });
  });
});
