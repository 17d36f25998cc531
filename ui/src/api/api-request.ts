import { currentAccessToken, refreshAccessToken } from '../session';
import { hostConfig } from '../host';
import { reportError } from '../reporting';

export interface ApiRequestOptions {
  method?: string;
  /** A JSON text made by the caller. */
  body?: string;
  headers?: Record<string, string>;
}

/** Transport options that are not part of the request itself. */
export interface ApiTransportOptions {
  /** False for the analytics relay, whose failures must not be reported back into analytics. */
  report?: boolean;
  /** False for the analytics relay: a refused token is not worth a device-token exchange. */
  refreshOn401?: boolean;
}

function buildHeaders(bearer: string, extra: Record<string, string> | undefined): Headers {
  // Later entries win, so a caller's own Content-Type replaces the default one.
  const headers = new Headers();
  headers.set('Content-Type', 'application/json');
  headers.set('Authorization', `Bearer ${bearer}`);
  headers.set('X-Halvern-Source', 'desktop');
  for (const [name, value] of Object.entries(extra ?? {})) headers.set(name, value);
  return headers;
}

/**
 * An authenticated request to the service API, with the session's access token as it leaves. A 401 triggers one
 * token refresh and one retry with the new token. A failure status raises "API <status>: <path> — <body>"; a network failure is raised as received.
 * The caller parses the body.
 */
export async function apiRequest(
  path: string,
  options: ApiRequestOptions = {},
  transport: ApiTransportOptions = {},
): Promise<Response> {
  const url = hostConfig().apiBaseUrl + path;
  const method = options.method ?? 'GET';
  const report = transport.report ?? true;
  const refreshOn401 = transport.refreshOn401 ?? true;
  const send = (bearer: string) =>
    fetch(url, { method, body: options.body, headers: buildHeaders(bearer, options.headers) });

  let retriedAfter401 = false;
  let response: Response;
  try {
    response = await send(currentAccessToken() ?? '');
    if (response.status === 401 && refreshOn401) {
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
  return response;
}

/** `apiRequest` followed by JSON parsing of the body. */
export async function apiJson<T>(path: string, options?: ApiRequestOptions): Promise<T> {
  const response = await apiRequest(path, options);
  return (await response.json()) as T;
}

/** True when a request never reached the service (no network, the service down): fetch rejects with a TypeError. */
export function isNetworkFailure(error: unknown): boolean {
  return error instanceof TypeError;
}
