import { currentAccessToken, refreshAccessToken } from '../session';
import { liveSessionPath } from './meeting-id';

/**
 * The lean request form used by the session-review read and the two summary-sharing calls: identifiers are
 * percent-encoded here, only the bearer header is sent (plus Content-Type on writes), the session's token is read
 * as the request leaves, a 401 gets one refresh and one retry, and failures are left to the caller to word.
 * Nothing is reported.
 */

export function reviewUrl(
  apiBaseUrl: string,
  calendarEventId: string,
  endpoint: string,
  organizationId?: string | null,
): string {
  const query = organizationId != null ? `?organizationId=${encodeURIComponent(organizationId)}` : '';
  return `${apiBaseUrl}${liveSessionPath(calendarEventId)}${endpoint}${query}`;
}

export async function reviewRequest(
  url: string,
  init: { method?: 'GET' | 'POST'; body?: string } = {},
): Promise<Response> {
  const method = init.method ?? 'GET';
  const send = (bearer: string) => {
    const headers: Record<string, string> = { Authorization: `Bearer ${bearer}` };
    if (method !== 'GET') headers['Content-Type'] = 'application/json';
    return fetch(url, { method, body: init.body, headers });
  };
  let response = await send(currentAccessToken() ?? '');
  if (response.status === 401) {
    const fresh = await refreshAccessToken();
    if (fresh) response = await send(fresh);
  }
  return response;
}
