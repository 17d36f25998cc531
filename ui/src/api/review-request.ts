import { liveSessionPath } from './meeting-id';

/**
 * The lean request form used by the session-review read and the two summary-sharing calls: identifiers are
 * percent-encoded here, only the bearer header is sent (plus Content-Type on writes), a 401 gets one retry with
 * the token `onUnauthorized` yields, and failures are left to the caller to word. Nothing is reported.
 */
export interface ReviewRequest {
  apiBaseUrl: string;
  accessToken: string;
  onUnauthorized: () => Promise<string | null>;
}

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
  request: ReviewRequest,
  url: string,
  init: { method?: 'GET' | 'POST'; body?: string } = {},
): Promise<Response> {
  const method = init.method ?? 'GET';
  const send = (token: string) => {
    const headers: Record<string, string> = { Authorization: `Bearer ${token}` };
    if (method !== 'GET') headers['Content-Type'] = 'application/json';
    return fetch(url, { method, body: init.body, headers });
  };
  let response = await send(request.accessToken);
  if (response.status === 401) {
    const fresh = await request.onUnauthorized();
    if (fresh) response = await send(fresh);
  }
  return response;
}
