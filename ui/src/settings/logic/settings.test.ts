import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, mergeSettings } from './settings';

describe('mergeSettings', () => {
  it.each([
    ['nothing stored', null],
    ['not an object', 'on'],
    ['a list', [true]],
    ['an empty object', {}],
  ])('reads %s as the defaults', (_why, stored) => {
    expect(mergeSettings(stored)).toEqual(DEFAULT_SETTINGS);
  });

  it('takes stored fields of the right type and keeps unknown ones', () => {
    expect(
      mergeSettings({ screenCaptureProtection: false, pendingUpdateVersion: '2.3.0', widgetMode: 'glass' }),
    ).toEqual({ ...DEFAULT_SETTINGS, screenCaptureProtection: false, pendingUpdateVersion: '2.3.0', widgetMode: 'glass' });
  });

  it('reads a field of the wrong type as its default, as the host does', () => {
    const merged = mergeSettings({ widgetScreenCaptureProtection: 'false', autoOpenWidgetOnMeetingStart: 1 });
    expect(merged.widgetScreenCaptureProtection).toBe(true);
    expect(merged.autoOpenWidgetOnMeetingStart).toBe(false);
  });
});
