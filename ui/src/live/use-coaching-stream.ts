import type { StreamState } from './connection-loop';
import { parseCoachingEvent, type CoachingEvent, type CoachingEventType } from './logic/coaching-events';
import { streamLogTag } from './logic/stream-url';
import { useConnectionLoop, type StreamSubscriptionOptions } from './use-connection-loop';

/** One optional handler per coaching event type; events without a handler are received and ignored. */
export type CoachingHandlers = {
  [T in CoachingEventType]?: (event: Extract<CoachingEvent, { type: T }>) => void;
};

export interface CoachingStreamOptions extends StreamSubscriptionOptions {
  handlers: CoachingHandlers;
  /** The stream opened again after at least one failed attempt. */
  onReconnect?: () => void;
}

function dispatch(handlers: CoachingHandlers, event: CoachingEvent): void {
  const handler = handlers[event.type] as ((e: CoachingEvent) => void) | undefined;
  handler?.(event);
}

/** The coaching stream of one meeting, through the relay, with reconnects. */
export function useCoachingStream(options: CoachingStreamOptions): StreamState {
  const tag = streamLogTag('coaching', options.calendarEventId ?? '');
  return useConnectionLoop('coaching', options, {
    onMessage: (message) => {
      if (message.event !== 'coaching.delta') console.log(`[sse:coaching] event=${message.event} tag=${tag}`);
      try {
        const event = parseCoachingEvent(message);
        if (event) dispatch(options.handlers, event);
      } catch {
        // A handler that fails loses its one event; the stream goes on.
      }
    },
    onReconnect: options.onReconnect,
  });
}
