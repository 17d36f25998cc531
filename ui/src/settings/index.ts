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
export { screenSharingLine } from './logic/screen-capture';
export { loadScreenCapture, toggleScreenCapture, useScreenCapture } from './screen-capture-store';
export { readSettings, updateSettings } from './settings-record';
export { chooseWidgetShortcut, loadWidgetShortcut, useWidgetShortcut } from './widget-shortcut-store';
