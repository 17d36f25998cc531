import { errorText, invoke, listen, type SseMessage, type UnlistenFn } from '../host';

/** The relay's text for a 401 answer, and the code the stream error carries for it. */
export const SSE_UNAUTHORIZED = 'SSE_UNAUTHORIZED';

/** Browser-window events that stream error reporting listens to (detail: `SseWindowEventDetail`). */
export const SSE_ERROR_EVENT = 'halvern:sse-error';
export const SSE_OPEN_EVENT = 'halvern:sse-open';

export interface SseWindowEventDetail {
  url: string;
  error: Error | null;
}

/** A failure of one relayed stream. `code` is "SSE_UNAUTHORIZED" when the server answered 401. */
export class StreamError extends Error {
  readonly code: string | null;

  constructor(message: string, code: string | null = null, options?: { cause?: unknown }) {
    super(message, options);
    this.name = 'StreamError';
    this.code = code;
  }
}

export interface RelayStreamOptions {
  url: string;
  token: string;
  signal: AbortSignal;
  /** Sent as "Last-Event-ID"; absent sends null (no header). */
  lastEventId?: string | null;
  onMessage: (message: SseMessage) => void;
  onOpen: () => void;
  onError: (error: StreamError) => void;
}

/** Opens a stream and completes when it is over. Never rejects: failures arrive through `onError`. */
export type RelayStreamOpener = (options: RelayStreamOptions) => Promise<void>;

function dispatchWindowEvent(name: string, detail: SseWindowEventDetail): void {
  window.dispatchEvent(new CustomEvent<SseWindowEventDetail>(name, { detail }));
}

function newStreamId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  // Only letters, digits and '-' are allowed in the host's event names, which a UUID satisfies.
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function asStreamError(reason: unknown): StreamError {
  if (reason instanceof StreamError) return reason;
  return new StreamError(errorText(reason), null, { cause: reason });
}

/**
 * Holds one server-sent-event stream through the host's relay. The three listeners of the stream's events are
 * in place before "sse_connect" is sent, so no event can be missed; a cancel before then sends nothing to the
 * host, a cancel after it sends "sse_disconnect". Events that arrive after the cancel are dropped.
 */
export const openRelayStream: RelayStreamOpener = async (options) => {
  const { url, token, signal, onMessage, onOpen, onError } = options;
  if (signal.aborted) return;
  const streamId = newStreamId();

  const fail = (error: StreamError) => {
    dispatchWindowEvent(SSE_ERROR_EVENT, { url, error });
    onError(error);
  };

  const registrations = await Promise.allSettled([
    listen(`sse:${streamId}:message`, (message) => {
      if (signal.aborted || typeof message !== 'object' || message === null) return;
      onMessage({ id: message.id ?? null, event: String(message.event), data: String(message.data) });
    }),
    listen(`sse:${streamId}:open`, () => {
      if (signal.aborted) return;
      dispatchWindowEvent(SSE_OPEN_EVENT, { url, error: null });
      onOpen();
    }),
    listen(`sse:${streamId}:error`, (text) => {
      if (signal.aborted) return;
      const payload = typeof text === 'string' ? text : JSON.stringify(text);
      fail(payload === SSE_UNAUTHORIZED ? new StreamError(payload, SSE_UNAUTHORIZED) : new StreamError(payload));
    }),
  ]);
  const unlisteners: UnlistenFn[] = registrations.flatMap((r) => (r.status === 'fulfilled' ? [r.value] : []));

  try {
    const refused = registrations.find((r): r is PromiseRejectedResult => r.status === 'rejected');
    if (refused) {
      // Without all three listeners the stream's outcome could not be seen: do not start it.
      if (!signal.aborted) fail(asStreamError(refused.reason));
      return;
    }
    if (signal.aborted) return;

    const disconnect = () => {
      invoke('sse_disconnect', { streamId }).catch(() => undefined);
    };
    signal.addEventListener('abort', disconnect, { once: true });
    try {
      await invoke('sse_connect', { streamId, url, token, lastEventId: options.lastEventId ?? null });
    } catch (reason) {
      if (!signal.aborted) fail(asStreamError(reason));
    } finally {
      signal.removeEventListener('abort', disconnect);
    }
  } finally {
    for (const unlisten of unlisteners) unlisten();
  }
};
