import { useQuery } from '@tanstack/react-query';
import { type ActiveSession, activeSessionOptions } from '../api';
import { useAuthStore } from '../session';

/**
 * The meeting that is live now in the selected workspace, polled every 15 s while a caller is mounted. The frame
 * and the live badge share one read. A failed read counts as no live meeting until a read succeeds again.
 */
export function useActiveSession(): ActiveSession | null {
  const orgId = useAuthStore((s) => s.orgId);
  const hasToken = useAuthStore((s) => s.accessToken !== null);
  const query = useQuery({ ...activeSessionOptions(orgId), enabled: orgId !== null && hasToken });
  if (query.status !== 'success') return null;
  const active = query.data?.active ?? null;
  return active && typeof active.calendarEventId === 'string' && active.calendarEventId !== '' ? active : null;
}
