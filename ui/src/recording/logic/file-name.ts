/**
 * The name the page suggests for a downloaded recording: the meeting title, else "recording" and the meeting id.
 * The host still sanitises it and may prefer the name the server gives; this only keeps the suggestion sensible.
 */
export function downloadFileName(meetingTitle: string | null, calendarEventId: string): string {
  const base = (meetingTitle ?? '').trim() || `recording ${calendarEventId}`;
  return base.slice(0, 120);
}
