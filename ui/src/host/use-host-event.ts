import { useEffect, useRef } from 'react';
import { listen } from './bridge';
import type { HostEventName, HostEventPayload } from './events';

/**
 * Listen to a host event for as long as the calling component is mounted. The handler may change between
 * renders without re-subscribing. A subscription confirmed after the component is gone is dropped on arrival.
 */
export function useHostEvent<E extends HostEventName>(
  event: E,
  handler: (payload: HostEventPayload<E>) => void,
  enabled = true,
): void {
  const handlerRef = useRef(handler);
  handlerRef.current = handler;

  useEffect(() => {
    if (!enabled) return;
    let stopped = false;
    let unlisten: (() => void) | null = null;
    listen(event, (payload) => {
      if (!stopped) handlerRef.current(payload);
    })
      .then((u) => {
        if (stopped) u();
        else unlisten = u;
      })
      .catch((error: unknown) => console.warn(`[host] could not listen to ${event}:`, error));
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [event, enabled]);
}
