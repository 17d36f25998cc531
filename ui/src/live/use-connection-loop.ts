import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isMeetingId } from '../api';
import type { SseMessage } from '../host';
import { currentAccessToken, refreshAccessToken, useHasAccessToken } from '../session';
import { initialStreamState, type LoopTimers, startConnectionLoop, type StreamState } from './connection-loop';
import { type LiveStreamKind, liveStreamUrl, streamLogTag } from './logic/stream-url';
import { openRelayStream, type RelayStreamOpener } from './relay-stream';

/** What every live stream subscription takes. */
export interface StreamSubscriptionOptions {
  calendarEventId: string | null | undefined;
  organizationId: string | null | undefined;
  apiBaseUrl: string;
  /** Default true. */
  enabled?: boolean;
  /**
   * Default true: a 401 asks the session for a new token (the loop stops for good when none can be had). False
   * retries a 401 with back-off, each attempt taking the session's token of that moment.
   */
  refreshOn401?: boolean;
  /** The relay stream opener; tests give their own. */
  openStream?: RelayStreamOpener;
  /** Test seams for the waits between attempts. */
  timers?: LoopTimers;
  random?: () => number;
}

interface LoopHooks {
  onMessage: (message: SseMessage) => void;
  onReconnect?: () => void;
  lastSeq?: () => number;
}

/**
 * Runs a connection loop while the subscription is enabled and has a meeting, a workspace and the session has a
 * token. The loop is restarted when one of those, or the base URL, changes; a new token value alone does not
 * restart it, the next attempt simply reads it from the session.
 */
/** A stream's state, and a way to start its loop again at once (the user's "Try again"). */
export interface RetryableStream extends StreamState {
  retry: () => void;
}

export function useConnectionLoop(kind: LiveStreamKind, options: StreamSubscriptionOptions, hooks: LoopHooks): RetryableStream {
  const { calendarEventId, organizationId, apiBaseUrl } = options;
  const enabled = options.enabled ?? true;
  const hasToken = useHasAccessToken();
  const openStream = options.openStream ?? openRelayStream;

  const [state, setState] = useState<StreamState>(initialStreamState);
  // Bumped by retry(): a new loop, with no wait and no failures counted.
  const [generation, setGeneration] = useState(0);
  const retry = useCallback(() => setGeneration((n) => n + 1), []);

  // Handlers and seams may change on every render without restarting the loop.
  const latest = useRef({ options, hooks });
  latest.current = { options, hooks };

  useEffect(() => {
    // An id that is not a meeting id's form never becomes a stream address (see isMeetingId).
    if (!enabled || !hasToken || !isMeetingId(calendarEventId) || !organizationId) {
      setState(initialStreamState);
      return;
    }
    setState(initialStreamState);
    const current = () => latest.current;
    const stop = startConnectionLoop({
      kind,
      url: liveStreamUrl(apiBaseUrl, calendarEventId, organizationId, kind),
      tag: streamLogTag(kind, calendarEventId),
      getToken: currentAccessToken,
      refreshToken: (current().options.refreshOn401 ?? true) ? refreshAccessToken : undefined,
      lastSeq: current().hooks.lastSeq ? () => current().hooks.lastSeq!() : undefined,
      onMessage: (message) => current().hooks.onMessage(message),
      onReconnect: () => current().hooks.onReconnect?.(),
      onState: setState,
      openStream,
      timers: current().options.timers,
      random: current().options.random,
    });
    return stop;
  }, [kind, enabled, hasToken, calendarEventId, organizationId, apiBaseUrl, openStream, generation]);

  return useMemo(() => ({ ...state, retry }), [state, retry]);
}
