import { useQuery } from '@tanstack/react-query';
import { type ActiveSession, activeSessionOptions } from '../api';
import { useAuthStore, useHasAccessToken } from '../session';

/** What the frame knows about the meeting that is live now. */
export interface ActiveSessionAnswer {
  /** The live meeting, or null for none (or none known yet). */
  active: ActiveSession | null;
  /** The read has answered at least once for this workspace. */
  known: boolean;
}

/**
 * The meeting that is live now in the selected workspace, polled every 15 s while a caller is mounted. The frame
 * and the live badge share one read. A failed poll keeps the last answer: a call does not end because one read
 * failed (an update must not start downloading in the middle of it).
 */
export function useActiveSessionAnswer(): ActiveSessionAnswer {
  const orgId = useAuthStore((s) => s.orgId);
  const hasToken = useHasAccessToken();
  const query = useQuery({ ...activeSessionOptions(orgId), enabled: orgId !== null && hasToken });
  if (query.data === undefined) return { active: null, known: false };
  const active = query.data?.active ?? null;
  const named = active && typeof active.calendarEventId === 'string' && active.calendarEventId !== '';
  return { active: named ? active : null, known: true };
}

export function useActiveSession(): ActiveSession | null {
  return useActiveSessionAnswer().active;
}
