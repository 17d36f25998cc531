/**
 * The user's preferences: the settings record the host reads too ("settings.json"), and the page-wide stores of
 * the preferences the menus toggle (screen-capture protection per window, auto-open of the widget, its shortcut).
 */
export {
  autoOpenWidgetStore,
  loadAutoOpenWidget,
  toggleAutoOpenWidget,
  useAutoOpenWidget,
} from './auto-open-widget-store';
export { screenSharingLine, type CaptureProtection, type ScreenSharingLineKey } from './logic/screen-capture';
export type { SettingsRecord } from './logic/settings';
export { loadScreenCapture, toggleScreenCapture, useScreenCapture } from './screen-capture-store';
export { readSettings, updateSettings } from './settings-record';
export { chooseWidgetShortcut, loadWidgetShortcut, useWidgetShortcut, widgetShortcutStore } from './widget-shortcut-store';
