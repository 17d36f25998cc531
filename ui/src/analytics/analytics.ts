import { apiRequest } from '../api/api-request';
import { setErrorReporter } from '../api/error-report';
import { authStore } from '../auth/auth-store';

/**
 * The product-analytics client. Events are relayed to the service at "/analytics/track", one POST per event,
 * with the current access token (or none). Analytics never changes what the rest of the page does: every
 * failure is swallowed, and its own failures are not reported back into it.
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

function send(event: Props): void {
  const body = JSON.stringify({ ...event, context: context() });
  apiRequest(
    '/analytics/track',
    authStore.getState().accessToken ?? '',
    { method: 'POST', body },
    { report: false },
  ).catch(() => undefined);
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
  track('$exception', {
    message: err.message,
    name: err.name,
    stack: err.stack?.split('\n').slice(0, 10).join('\n'),
    ...properties,
  });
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
