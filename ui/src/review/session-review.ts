import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiRequest, reviewPath } from '../api';
import { useHasAccessToken } from '../session';
import { hostConfig } from '../host';
import { normaliseSessionReview } from './logic/normalise';
import { reviewPollDelay } from './logic/polling';
import type { SessionReview } from './logic/types';

/**
 * GET the session review of one meeting. A 401 gets one refresh and one retry; a failure status raises
 * "session-review failed: <status>", a body that is not JSON "session-review returned non-JSON from <url>".
 */
export async function fetchSessionReview(calendarEventId: string, organizationId: string): Promise<SessionReview> {
  const path = reviewPath(calendarEventId, '/session-review', organizationId);
  return apiRequest(path, {
    headerSet: 'bearer',
    report: false,
    parse: async (response) => {
      if (!response.ok) throw new Error(`session-review failed: ${response.status}`);
      let body: unknown;
      try {
        body = JSON.parse(await response.text());
      } catch {
        throw new Error(`session-review returned non-JSON from ${hostConfig().apiBaseUrl}${path}`);
      }
      return normaliseSessionReview(body);
    },
  });
}

/**
 * Fresh 30 s, one retry, polled every 15 s until the analysis and the summary are both final (at most 40
 * answers). The key holds the meeting and the organization; the token says who asks and is read when the
 * request leaves.
 */
export function sessionReviewOptions(calendarEventId: string, organizationId: string | null) {
  return queryOptions({
    queryKey: ['live-session', calendarEventId, 'session-review', organizationId],
    queryFn: () => fetchSessionReview(calendarEventId, organizationId ?? ''),
    enabled: organizationId !== null,
    staleTime: 30_000,
    retry: 1,
    refetchInterval: (query) =>
      reviewPollDelay(query.state.data, query.state.dataUpdateCount, query.state.errorUpdateCount),
  });
}

/**
 * The session review of one meeting, shared by the post-call and summary tabs through the page's cache. Pass
 * `enabled: false` while neither tab is shown; without a token or an organization nothing is read.
 */
export function useSessionReview(
  calendarEventId: string,
  organizationId: string | null,
  { enabled = true }: { enabled?: boolean } = {},
) {
  const signedIn = useHasAccessToken();
  return useQuery({
    ...sessionReviewOptions(calendarEventId, organizationId),
    enabled: enabled && signedIn && organizationId !== null,
  });
}
