/**
 * The typed bridge to the host program: commands and events, and one module per facility (windows, the key-value
 * store and its serialised records, credentials, app info, opener, process, deep links, notifications, updater).
 * Everything here is public; the transport underneath is not.
 */
export { getAppVersion } from './app-info';
export { emit, exposeHostOnWindow, invoke, listen } from './bridge';
export type { GlobalShortcutState, NotificationIntent, SavedDownload, UpdateDescription } from './commands';
export { getCurrentDeepLinks } from './deep-link';
export {
  currentWindowLabel,
  hasHostConfig,
  hostBridge,
  hostConfig,
  hostPlatform,
  type WindowLabel,
} from './environment';
export type { SseMessage, UnlistenFn, UpdateDownloadEvent } from './events';
export { errorText, HostError, isCommandNotFound } from './host-error';
export {
  drainNotificationIntents,
  isPermissionGranted,
  requestPermission,
  startNotificationStream,
  stopNotificationStream,
} from './notification';
export { openUrl, revealItemInDir } from './opener';
export { relaunch } from './process';
export { deleteSecret, getSecret, setSecret } from './secrets';
export { storedRecord, type StoredRecord } from './stored-record';
export { checkForUpdate, closeUpdate, downloadUpdate, installUpdate } from './updater';
export { useHostEvent } from './use-host-event';
export { currentWindow, HostWindow, windowByLabel } from './window';
export { writeClipboardText } from './clipboard';
