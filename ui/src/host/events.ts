/** One server-sent event relayed by the host. */
export interface SseMessage {
  id: string | null;
  event: string;
  data: string;
}

/** How an update download goes, in this order: "Started", any number of "Progress", "Finished". */
export type UpdateDownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data: null };

/** Host events with a fixed name and their payloads. */
export interface HostEvents {
  'oauth://url': string;
  'navigate-to-live': { calendarEventId: string };
  'widget:navigate': { calendarEventId: string; automatic?: boolean };
  'widget:ready': null;
  'deep-link://new-url': string[];
  'notification:intent-available': null;
  'notification:meeting-starting': unknown;
  'notification:stream:open': null;
  'notification:stream:error': { kind: 'transport' | 'unauthorized'; detail: string };
  'updater:download': UpdateDownloadEvent & { rid: number };
  /** Bytes of a "download_recording" received so far; `total` is null when the server did not say. */
  'download:progress': { downloadId: string; received: number; total: number | null };
  /** To the resized window's own page only: its new inner size in physical pixels. */
  'window:resized': { width: number; height: number };
  /** To the window's own page only: its scale factor changed (another monitor, or the system setting). */
  'window:scale-changed': { scaleFactor: number; size: { width: number; height: number } };
  /** To the main window's page only: the seller pressed the widget's shortcut while no widget exists. */
  'shortcut:open-widget': null;
  /** To the widget's page only: the seller's shortcut brought it forward; the keyboard goes to the question box. */
  'shortcut:focus-question': null;
}

/** Per-stream relay events, named after the stream id the page picked. */
export type SseEventName =
  | `sse:${string}:open`
  | `sse:${string}:message`
  | `sse:${string}:error`
  | `sse:${string}:close`;

export type HostEventName = keyof HostEvents | SseEventName;

export type HostEventPayload<E extends HostEventName> = E extends keyof HostEvents
  ? HostEvents[E]
  : E extends `sse:${string}:message`
    ? SseMessage
    : E extends `sse:${string}:error`
      ? string
      : null;

export type UnlistenFn = () => void;
