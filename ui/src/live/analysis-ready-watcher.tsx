import { useEffect, useRef, useState } from 'react';
import { hostConfig } from '../host';
import type { LoopTimers } from './connection-loop';
import type { AnalysisReadyEvent } from './logic/coaching-events';
import type { RelayStreamOpener } from './relay-stream';
import { useCoachingStream } from './use-coaching-stream';
import { useWorkspaceId } from '../session';

export interface AnalysisReadyWatcherOptions {
  openStream?: RelayStreamOpener;
  timers?: LoopTimers;
  random?: () => number;
}

/**
 * Holds the coaching stream of the active meeting open until it delivers "analysis.ready", so the frame learns
 * when a call's analysis exists. The watched meeting is kept when no session is active any more (the analysis
 * comes after the call); it is replaced when another meeting becomes active. A meeting whose analysis was
 * announced is not watched again while the page lives. A 401 is retried with back-off, the stream taking the
 * session's current token at each attempt. Returns the meeting being watched, if any.
 */
export function useAnalysisReadyWatcher(
  activeCalendarEventId: string | null | undefined,
  organizationId: string | null | undefined,
  options: AnalysisReadyWatcherOptions = {},
): string | null {
  const [watched, setWatched] = useState<string | null>(null);
  const ready = useRef(new Set<string>());

  useEffect(() => {
    if (activeCalendarEventId && activeCalendarEventId !== watched && !ready.current.has(activeCalendarEventId)) {
      setWatched(activeCalendarEventId);
    }
  }, [activeCalendarEventId, watched]);

  const onAnalysisReady = (event: AnalysisReadyEvent) => {
    const id = event.calendarEventId ?? watched;
    if (!id || ready.current.has(id)) return;
    ready.current.add(id);
    setWatched(null);
  };

  useCoachingStream({
    calendarEventId: watched,
    organizationId,
    apiBaseUrl: hostConfig().apiBaseUrl,
    enabled: watched !== null,
    refreshOn401: false,
    handlers: { 'analysis.ready': onAnalysisReady },
    openStream: options.openStream,
    timers: options.timers,
    random: options.random,
  });

  return watched;
}

/**
 * The frame's analysis-ready watcher, given the active session's meeting (null when none is active); it uses the
 * selected workspace. Renders nothing.
 */
export function AnalysisReadyWatcher({ calendarEventId }: { calendarEventId: string | null }) {
  const organizationId = useWorkspaceId();
  useAnalysisReadyWatcher(calendarEventId, organizationId);
  return null;
}
