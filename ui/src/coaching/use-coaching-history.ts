import { useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { coachingHistoryOptions } from '../api';
import { historyTurns } from './logic/coaching-history';
import type { CoachingTurn } from './logic/types';
import { useHasAccessToken, useWorkspaceId } from '../session';

export interface CoachingHistoryOptions {
  /** Defaults to the selected workspace. */
  organizationId?: string | null;
  enabled?: boolean;
}

export interface CoachingHistory {
  /** The tips and answers given before this screen subscribed, as coaching turns. Empty when the read failed. */
  turns: CoachingTurn[];
  isLoading: boolean;
  refetch: () => void;
}

/**
 * What the coach said earlier in this meeting. Read afresh by every screen that mounts for the meeting (what came
 * while the seller was elsewhere reached no stream of this window, and the stream does not replay it), kept
 * meanwhile (not read again on focus); `refetch` reads it again, e.g. after the coaching stream reconnects.
 */
export function useCoachingHistory(calendarEventId: string | null | undefined, options: CoachingHistoryOptions = {}): CoachingHistory {
  const organizationId = useWorkspaceId(options.organizationId);
  const signedIn = useHasAccessToken();
  const enabled = (options.enabled ?? true) && Boolean(calendarEventId) && signedIn && Boolean(organizationId);

  const query = useQuery({
    ...coachingHistoryOptions(calendarEventId ?? '', organizationId ?? null),
    enabled,
    refetchOnMount: 'always',
  });
  const turns = useMemo(() => historyTurns(query.data), [query.data]);
  const { refetch } = query;
  return {
    turns,
    isLoading: query.isLoading,
    refetch: useMemo(() => () => void refetch(), [refetch]),
  };
}
