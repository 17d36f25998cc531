import type { NotificationIntent } from '../../host';

/** What the main window does for one clicked toast. */
export type IntentTarget = { kind: 'open-widget'; calendarEventId: string } | { kind: 'navigate'; path: string };

/**
 * "open-widget" opens the widget on the meeting; every other action shows the meeting's post-call analysis in the
 * main window. The id goes into the path encoded, so an id with "/" or "?" still names one meeting.
 */
export function intentTarget(intent: Pick<NotificationIntent, 'action' | 'calendarEventId'>): IntentTarget {
  if (intent.action === 'open-widget') return { kind: 'open-widget', calendarEventId: intent.calendarEventId };
  return { kind: 'navigate', path: `/live/${encodeURIComponent(intent.calendarEventId)}?tab=analysis` };
}

/** The meeting of a "notification:meeting-starting" payload, if it names one. */
export function meetingStartingId(payload: unknown): string | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const id = (payload as { calendarEventId?: unknown }).calendarEventId;
  return typeof id === 'string' && id !== '' ? id : null;
}
