/**
 * The typed bridge to the host program: commands and events, and one module per facility (windows, the key-value
 * store and its serialised records, credentials, app info, opener, process, deep links, notifications, updater).
 * Everything here is public; the transport underneath is not.
 */
export * from './app-info';
export * from './bridge';
export type * from './commands';
export * from './deep-link';
export * from './environment';
export type * from './events';
export * from './host-error';
export * from './notification';
export * from './opener';
export * from './process';
export * from './secrets';
export * from './store';
export * from './stored-record';
export * from './updater';
export * from './use-host-event';
export * from './window';
export { type SavedDownload } from './commands';
export { writeClipboardText } from './clipboard';
