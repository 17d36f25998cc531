import { currentAccessToken, refreshAccessToken } from '../session';
import { hostConfig } from '../host';
import { reportError } from '../reporting';
import { liveSessionPath } from './meeting-id';

/**
 * What a 401 does: 'refresh-and-retry' (the default) asks the session for a new token once and sends again with
 * it; 'fail' takes the 401 as the answer (analytics' relay: a refused token is not worth a device-token exchange).
 */
export type On401 = 'refresh-and-retry' | 'fail';

/**
 * Which headers go with the bearer: 'service' (the default) adds a JSON Content-Type and the source header the
 * service counts desktop traffic by; 'bearer' sends only the bearer, plus Content-Type on writes (the session
 * review and summary sharing ask in that leaner form).
 */
export type HeaderSet = 'service' | 'bearer';

export interface ApiRequestOptions<T = Response> {
  method?: string;
  /** A JSON text made by the caller. */
  body?: string;
  /** The caller's own headers; they win over the helper's. */
  headers?: Record<string, string>;
  on401?: On401;
  headerSet?: HeaderSet;
  /** False for the analytics relay, whose failures must not be reported back into analytics. */
  report?: boolean;
  /**
   * Reads the answer, whatever its status: the caller words its own failures. Without one, a failure status raises
   * "API <status>: <path> — <body>" (reported) and the response is handed back.
   */
  parse?: (response: Response) => Promise<T>;
}

function buildHeaders(bearer: string, method: string, options: ApiRequestOptions<unknown>): Headers {
  // Later entries win, so a caller's own Content-Type replaces the default one.
  const headers = new Headers();
  if (options.headerSet === 'bearer') {
    headers.set('Authorization', `Bearer ${bearer}`);
    if (method !== 'GET') headers.set('Content-Type', 'application/json');
  } else {
    headers.set('Content-Type', 'application/json');
    headers.set('Authorization', `Bearer ${bearer}`);
    headers.set('X-Halvern-Source', 'desktop');
  }
  for (const [name, value] of Object.entries(options.headers ?? {})) headers.set(name, value);
  return headers;
}

/**
 * The one request path to the service API: `path` below the API base URL, with the session's access token read as
 * the request leaves. A 401 triggers one token refresh and one retry with the new token (unless `on401` says
 * otherwise). A network failure is reported and raised as received; what a status means is the parser's business
 * (see `parse`).
 */
export async function apiRequest<T = Response>(path: string, options: ApiRequestOptions<T> = {}): Promise<T> {
  const url = hostConfig().apiBaseUrl + path;
  const method = options.method ?? 'GET';
  const report = options.report ?? true;
  const send = (bearer: string) =>
    fetch(url, { method, body: options.body, headers: buildHeaders(bearer, method, options) });

  let retriedAfter401 = false;
  let response: Response;
  try {
    response = await send(currentAccessToken() ?? '');
    if (response.status === 401 && (options.on401 ?? 'refresh-and-retry') === 'refresh-and-retry') {
      const fresh = await refreshAccessToken();
      if (fresh) {
        retriedAfter401 = true;
        response = await send(fresh);
      }
    }
  } catch (error) {
    if (report) reportError(error, { source: 'api', path, status: 0, networkError: true, method });
    throw error;
  }
  if (options.parse) return options.parse(response);

  if (!response.ok) {
    let body = '';
    try {
      body = await response.text();
    } catch {
      body = '';
    }
    const error = new Error(`API ${response.status}: ${path} — ${body}`);
    // The caller gets the whole body; the report cuts it (and the message that repeats it) to 500 characters.
    if (report) {
      reportError(error, {
        source: 'api',
        path,
        status: response.status,
        method,
        body,
        retriedAfter401,
      });
    }
    throw error;
  }
  return response as T;
}

/** `apiRequest` followed by JSON parsing of the body of a successful answer. */
export async function apiJson<T>(path: string, options?: Omit<ApiRequestOptions, 'parse'>): Promise<T> {
  const response = await apiRequest(path, options);
  return (await response.json()) as T;
}

/**
 * The path of one meeting's review-form endpoint (session review, summary sharing): the meeting id checked and
 * percent-encoded (liveSessionPath), the organization as a query parameter when given.
 */
export function reviewPath(calendarEventId: string, endpoint: string, organizationId?: string | null): string {
  const query = organizationId != null ? `?organizationId=${encodeURIComponent(organizationId)}` : '';
  return `${liveSessionPath(calendarEventId)}${endpoint}${query}`;
}

/** True when a request never reached the service (no network, the service down): fetch rejects with a TypeError. */
export function isNetworkFailure(error: unknown): boolean {
  return error instanceof TypeError;
}
