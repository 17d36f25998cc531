import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router-dom';
import { reportError } from '../reporting';
import { autoOpenWidgetStore, loadAutoOpenWidget } from '../settings';
import { currentWindowLabel, hostConfig, listen, useHostEvent } from '../host';
import { openWidget } from '../components';
import {
  drainNotificationIntents,
  startNotificationStream,
  stopNotificationStream,
} from '../host';
import { shouldReportStreamError, streamOpened } from '../live';
import { authStore, currentAccessToken } from '../session';
import { intentTarget, meetingStartingId } from './logic/intents';

/** The key of the host's notification stream in the page's set of streams that have reported a failure. */
export const NOTIFICATION_STREAM_KEY = 'notification-stream';

/**
 * The host's notification stream follows the session's access token: started with each new token (the host
 * replaces its stream, and a stream ended by a 401 resumes this way), stopped whenever there is none. The host
 * holds the stream, so this is where the token crosses to it. A failing stream is reported once until it opens
 * again.
 */
export function useNotificationStreamControl(): void {
  useEffect(() => {
    let sent: string | null | undefined;
    const follow = () => {
      const current = currentAccessToken();
      if (current === sent) return;
      sent = current;
      if (current) {
        startNotificationStream(hostConfig().apiBaseUrl, current).catch((error: unknown) =>
          console.warn('[notify] start_notification_stream failed:', error),
        );
      } else {
        stopNotificationStream().catch(() => undefined);
      }
    };
    follow();
    return authStore.subscribe(follow);
  }, []);

  useHostEvent('notification:stream:error', (payload) => {
    if (!shouldReportStreamError(NOTIFICATION_STREAM_KEY)) return;
    reportError(new Error(`notification stream ${payload.kind}: ${payload.detail}`), {
      source: NOTIFICATION_STREAM_KEY,
      kind: payload.kind,
    });
  });
  useHostEvent('notification:stream:open', () => streamOpened(NOTIFICATION_STREAM_KEY));
}

/**
 * Acts on clicked toasts: drains the host's intent queue when mounted (clicks made before the page was there) and
 * on every "notification:intent-available", and opens the widget or the meeting's analysis for each intent in
 * queue order. The host hands each intent to one drain only, so overlapping drains need no bookkeeping here.
 */
export function useNotificationIntents(): void {
  const navigate = useNavigate();
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;

  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | null = null;

    const drain = async () => {
      let intents;
      try {
        intents = await drainNotificationIntents();
      } catch (error) {
        console.warn('[notify] drain_notification_intents failed:', error);
        return;
      }
      // Drained intents are gone from the host: act on them even if this owner unmounted meanwhile.
      for (const intent of intents) {
        console.log('[notify] acting on intent:', intent.notificationId, intent.action);
        const target = intentTarget(intent);
        if (target.kind === 'navigate') {
          navigateRef.current(target.path);
          continue;
        }
        try {
          await openWidget(target.calendarEventId);
        } catch (error) {
          console.warn('[notify] open_widget_window failed:', error);
        }
      }
    };

    // The first drain waits for the listener: a click that lands between the two is then either in that drain or
    // announced to the listener, never left in the queue until the next click.
    listen('notification:intent-available', () => {
      if (!stopped) void drain();
    })
      .then(
        (u) => {
          if (stopped) u();
          else unlisten = u;
        },
        (error: unknown) => console.warn('[notify] intent listener failed:', error),
      )
      .then(() => {
        if (!stopped) void drain();
      });
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, []);
}

/**
 * With "Auto-open widget" on, a meeting that starts opens the widget without a click. The preference is read
 * when the event arrives, so a change in the menu applies to the next meeting.
 */
export function useMeetingStartAutoOpen(): void {
  useEffect(() => {
    void loadAutoOpenWidget();
  }, []);

  useHostEvent('notification:meeting-starting', (payload) => {
    const calendarEventId = meetingStartingId(payload);
    if (!calendarEventId || !autoOpenWidgetStore.get().enabled) return;
    openWidget(calendarEventId, { automatic: true }).catch((error: unknown) =>
      console.warn('[notify] auto-open widget failed:', error),
    );
  });
}

function MainWindowNotifications() {
  useNotificationStreamControl();
  useNotificationIntents();
  useMeetingStartAutoOpen();
  return null;
}

/**
 * The notification behaviour of the signed-in frame: stream control, intent handling and the meeting-start
 * auto-open, in that order. The main window's alone: the widget window's page does none of it.
 */
export function NotificationBehaviour() {
  return currentWindowLabel() === 'main' ? <MainWindowNotifications /> : null;
}
