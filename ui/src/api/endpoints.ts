import { queryOptions, replaceEqualDeep } from '@tanstack/react-query';
import { apiJson, apiRequest } from './api-request';
import { liveSessionPath } from './meeting-id';
import type {
  ActiveSessionResponse,
  AskResponse,
  CoachingHistoryResponse,
  CreditsResponse,
  DeleteHistoryResponse,
  HistoryResponse,
  MediaAddress,
  MeResponse,
  Recording,
  SessionContext,
  UsageResponse,
  WorkspacesResponse,
} from './types';

/**
 * The service reads and writes the screens use, as query options. Keys hold every identifier the fetcher reads.
 * The access token is not part of a key: it says who asks, not what is read, and the request helper takes it from
 * the session store when the request leaves, so a refreshed token is used at once. A meeting id is checked and percent-encoded into
 * every path (liveSessionPath); the review-form reads (session review, share options) live with their screens and
 * go through the same request helper (see `reviewPath`).
 */

function get<T>(path: string): Promise<T> {
  return apiJson<T>(path);
}

function post<T>(path: string, body: unknown): Promise<T> {
  return apiJson<T>(path, { method: 'POST', body: JSON.stringify(body) });
}

const SECOND = 1000;
const MINUTE = 60 * SECOND;

// --- read once per sign-in by the bootstrap, directly (not cached) ---

export function fetchMe(): Promise<MeResponse> {
  return get<MeResponse>('/auth/me');
}

export function fetchWorkspaces(): Promise<WorkspacesResponse> {
  return get<WorkspacesResponse>('/workspaces');
}

// --- cached reads ---

/**
 * Which meeting is live now. Polled every 15 s by default; the sessions list asks for 10 s. The poll goes on while
 * the page is hidden (the main window in the tray, a `--hidden` start): the analysis-ready watcher and the update
 * deferral must see a meeting start when nobody looks at the window.
 */
export function activeSessionOptions(orgId: string | null, pollMs = 15 * SECOND) {
  return queryOptions({
    queryKey: ['live-session', 'active', orgId],
    queryFn: () => get<ActiveSessionResponse>(`/live-session/active?organizationId=${orgId}`),
    enabled: orgId !== null,
    refetchInterval: pollMs,
    refetchIntervalInBackground: true,
  });
}

// The text each cached history was read from, for as long as the cache keeps it.
const historyTexts = new WeakMap<object, string>();

/**
 * The history, polled every 15 s, can hold thousands of meetings. An answer that is the same text as the one the
 * cache holds hands back the cached history itself, where reading the text again and comparing every row with the
 * cached one blocked the page for tens of milliseconds on each poll. Otherwise the rows that are alike keep their
 * identity (what the cache's own sharing would do), so that what was drawn from them is not drawn again.
 */
async function fetchHistory(path: string, cached: HistoryResponse | undefined): Promise<HistoryResponse> {
  const text = await (await apiRequest(path)).text();
  if (cached !== undefined && historyTexts.get(cached) === text) return cached;
  const data = replaceEqualDeep(cached, JSON.parse(text) as HistoryResponse);
  if (typeof data === 'object' && data !== null) historyTexts.set(data, text);
  return data;
}

export function historyOptions(orgId: string | null) {
  return queryOptions({
    queryKey: ['live-session', 'history', orgId],
    queryFn: ({ client, queryKey }) =>
      fetchHistory(`/live-session/history?organizationId=${orgId}`, client.getQueryData<HistoryResponse>(queryKey)),
    // fetchHistory shares what is alike with the cached history itself.
    structuralSharing: false,
    enabled: orgId !== null,
    staleTime: 30 * SECOND,
    refetchInterval: 15 * SECOND,
  });
}

export function creditsOptions(orgId: string | null) {
  return queryOptions({
    queryKey: ['live-session', 'credits', orgId],
    queryFn: () => get<CreditsResponse>(`/live-session/credits?organizationId=${orgId}`),
    enabled: orgId !== null,
    staleTime: 60 * SECOND,
  });
}

export function usageOptions(orgId: string | null) {
  return queryOptions({
    queryKey: ['usage', orgId],
    queryFn: () => get<UsageResponse>(`/usage?organizationId=${orgId}`),
    enabled: orgId !== null,
    staleTime: 5 * MINUTE,
    refetchOnWindowFocus: false,
  });
}

export function sessionContextOptions(calendarEventId: string, orgId: string | null) {
  return queryOptions({
    queryKey: ['live-session', calendarEventId, 'session-context', orgId],
    queryFn: () =>
      get<SessionContext>(`${liveSessionPath(calendarEventId)}/session-context?organizationId=${orgId}`),
    enabled: orgId !== null,
    staleTime: 60 * SECOND,
  });
}

/** Fresh for ever: fetched again only on demand (`refetch` or invalidation). */
export function coachingHistoryOptions(calendarEventId: string, orgId: string | null) {
  return queryOptions({
    queryKey: ['live-session', calendarEventId, 'coaching-history', orgId],
    queryFn: () =>
      get<CoachingHistoryResponse>(`${liveSessionPath(calendarEventId)}/coaching/history?organizationId=${orgId}`),
    enabled: orgId !== null,
    staleTime: Infinity,
    refetchOnWindowFocus: false,
    refetchOnMount: false,
  });
}

/** Polled every 15 s while the recording is being processed. */
export function recordingOptions(calendarEventId: string, orgId: string | null) {
  return queryOptions({
    queryKey: ['live-session', calendarEventId, 'recording', orgId],
    queryFn: () => get<Recording>(`${liveSessionPath(calendarEventId)}/recording?organizationId=${orgId}`),
    enabled: orgId !== null,
    staleTime: 30 * SECOND,
    refetchInterval: (query) => (query.state.data?.verdict === 'processing' ? 15 * SECOND : false),
  });
}

/** A time-limited address: fresh and kept for 45 minutes, never retried nor refetched on focus. */
export function recordingStreamUrlOptions(calendarEventId: string, orgId: string | null, enabled = true) {
  return queryOptions({
    queryKey: ['live-session', calendarEventId, 'recording-stream-url', orgId],
    queryFn: () =>
      get<MediaAddress>(`${liveSessionPath(calendarEventId)}/recording/stream-url?organizationId=${orgId}`),
    enabled: enabled && orgId !== null,
    staleTime: 45 * MINUTE,
    gcTime: 45 * MINUTE,
    retry: false,
    refetchOnWindowFocus: false,
  });
}

// --- on demand and writes (never retried) ---

export function fetchRecordingDownloadUrl(calendarEventId: string, orgId: string): Promise<MediaAddress> {
  return get<MediaAddress>(`${liveSessionPath(calendarEventId)}/recording/download-url?organizationId=${orgId}`);
}

/** Invalidate `historyOptions(orgId).queryKey` after it. */
export function deleteHistoryEntries(orgId: string, botIds: string[]): Promise<DeleteHistoryResponse> {
  return post<DeleteHistoryResponse>('/live-session/history/delete', { organizationId: orgId, botIds });
}

export function askCoach(calendarEventId: string, orgId: string, message: string): Promise<AskResponse> {
  return post<AskResponse>(`${liveSessionPath(calendarEventId)}/coaching/ask`, { message, organizationId: orgId });
}
