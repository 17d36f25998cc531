import { apiRequest } from '../api';
import { clipReportedError, clipReportedProperties, setErrorReporter } from '../reporting';
import { authStore, currentAccessToken } from '../session';

/**
 * The product-analytics client. Events are relayed to the service at "/analytics/track", one POST per event,
 * with the current access token. Analytics never changes what the rest of the page does: every failure is
 * swallowed, its own failures are not reported back into it, and it never sends without a token nor asks for a
 * new one (a refused token is not worth a device-token exchange). Events from before a token is known wait for
 * one, a few at most.
 */

type Props = Record<string, unknown>;

function context(): Props {
  const { user, orgId } = authStore.getState();
  return {
    source: 'desktop',
    ...(user ? { userId: user.userId } : {}),
    ...(orgId ? { orgId } : {}),
  };
}

/** Events waiting for a token, oldest first; beyond this many the oldest are dropped. */
export const MAX_WAITING_EVENTS = 20;
let waiting: string[] = [];
let unsubscribeWaiting: (() => void) | null = null;

/** The request helper reads the token as the request leaves; callers send only while there is one. */
function post(body: string): void {
  apiRequest('/analytics/track', { method: 'POST', body, report: false, on401: 'fail' }).catch(
    () => undefined,
  );
}

function sendWaiting(): void {
  if (currentAccessToken() === null) return;
  const bodies = waiting;
  waiting = [];
  unsubscribeWaiting?.();
  unsubscribeWaiting = null;
  for (const body of bodies) post(body);
}

function send(event: Props): void {
  // The context is taken now: it describes when the event happened, not when it could be sent.
  const body = JSON.stringify({ ...event, context: context() });
  if (currentAccessToken() !== null) {
    post(body);
    return;
  }
  waiting.push(body);
  if (waiting.length > MAX_WAITING_EVENTS) waiting = waiting.slice(-MAX_WAITING_EVENTS);
  unsubscribeWaiting ??= authStore.subscribe(sendWaiting);
}

export function track(eventName: string, props: Props = {}): void {
  send({ type: 'track', eventName, props });
}

export function identify(payload: Props): void {
  send({ type: 'identify', payload });
}

export function page(name: string, props: Props = {}): void {
  send({ type: 'page', name, props });
}

/** Exception capture: relayed as the track event "$exception" with the error and the caller's properties. */
export function captureException(error: unknown, properties: Props = {}): void {
  const err = error instanceof Error ? error : new Error(String(error));
  const { message, name, stack } = clipReportedError(err) as Error;
  // Every text is cut to the reported length here too: window errors and rejections come straight in.
  track(
    '$exception',
    clipReportedProperties({
      message,
      name,
      stack: stack?.split('\n').slice(0, 10).join('\n'),
      ...properties,
    }),
  );
}

let initialised = false;

/** Page start: take over error capture and catch what nothing else handles. */
export function initAnalytics(): void {
  if (initialised) return;
  initialised = true;
  setErrorReporter(captureException);
  window.addEventListener('error', (event) => captureException(event.error ?? event.message, { source: 'window' }));
  window.addEventListener('unhandledrejection', (event) => captureException(event.reason, { source: 'promise' }));
}

let appOpenedTracked = false;

/** "desktop_app_opened", at most once per page start. */
export function trackAppOpened(): void {
  if (appOpenedTracked) return;
  appOpenedTracked = true;
  track('desktop_app_opened');
}
