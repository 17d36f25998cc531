/**
 * Meeting ids (`calendarEventId`) come from routes, deep links and the service, and each becomes one segment of a
 * service path. The allowed form: 1 to 256 characters from A-Z, a-z, 0-9 and `. _ ~ : @ + = -`, and not dots
 * alone. So "/", "\", "?", "#", "%", white space, "." and ".." never reach a path where they would change which
 * endpoint a bearer-token request goes to. The host checks the same form for the widget's route.
 */
const MEETING_ID = /^(?!\.+$)[A-Za-z0-9._~:@+=-]{1,256}$/;

export function isMeetingId(value: unknown): value is string {
  return typeof value === 'string' && MEETING_ID.test(value);
}

/** "/live-session/<id, percent-encoded>"; throws for an id that is not of the allowed form. */
export function liveSessionPath(calendarEventId: string): string {
  if (!isMeetingId(calendarEventId)) throw new Error(`Not a meeting id: ${JSON.stringify(calendarEventId)}`);
  return `/live-session/${encodeURIComponent(calendarEventId)}`;
}
