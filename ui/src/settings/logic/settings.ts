/**
 * The user's preferences that the host reads too: the object under "settings" in "settings.json". The page reads
 * it merged over the defaults and always writes the whole merged object back.
 */
export interface SettingsRecord {
  /** Main window kept out of screen capture. */
  screenCaptureProtection: boolean;
  /** Widget window kept out of screen capture (the host reads this one when it creates the widget). */
  widgetScreenCaptureProtection: boolean;
  autoDownloadUpdates: boolean;
  autoOpenWidgetOnMeetingStart: boolean;
  /** A version the user chose to install at the next start. */
  pendingUpdateVersion: string | null;
  /** The widget's global shortcut in the host's portable form ("Ctrl+Alt+Space"); "" for none. */
  widgetShortcut: string;
}

export const DEFAULT_SETTINGS: Readonly<SettingsRecord> = Object.freeze({
  screenCaptureProtection: true,
  widgetScreenCaptureProtection: true,
  autoDownloadUpdates: true,
  autoOpenWidgetOnMeetingStart: false,
  pendingUpdateVersion: null,
  widgetShortcut: 'Ctrl+Alt+Space',
});

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function boolOr(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

/**
 * The stored value laid over the defaults. A field of the wrong type reads as its default, as the host reads it;
 * fields this page does not know are kept, so writing the record back never drops them.
 */
export function mergeSettings(stored: unknown): SettingsRecord & Record<string, unknown> {
  const source = isObject(stored) ? stored : {};
  const pending = source.pendingUpdateVersion;
  return {
    ...source,
    screenCaptureProtection: boolOr(source.screenCaptureProtection, DEFAULT_SETTINGS.screenCaptureProtection),
    widgetScreenCaptureProtection: boolOr(
      source.widgetScreenCaptureProtection,
      DEFAULT_SETTINGS.widgetScreenCaptureProtection,
    ),
    autoDownloadUpdates: boolOr(source.autoDownloadUpdates, DEFAULT_SETTINGS.autoDownloadUpdates),
    autoOpenWidgetOnMeetingStart: boolOr(
      source.autoOpenWidgetOnMeetingStart,
      DEFAULT_SETTINGS.autoOpenWidgetOnMeetingStart,
    ),
    pendingUpdateVersion: typeof pending === 'string' ? pending : null,
    widgetShortcut: typeof source.widgetShortcut === 'string' ? source.widgetShortcut : DEFAULT_SETTINGS.widgetShortcut,
  };
}
