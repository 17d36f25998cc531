/**
 * A link to one moment of a call's review: "halvern://live/<meeting>?tab=analysis&t=<ms>". Opened where the program
 * is installed, it goes the deep-link way to the meeting's analysis with the recording at that moment.
 */
export function momentLink(calendarEventId: string, atMs: number): string {
  const t = Math.max(0, Math.round(atMs));
  return `halvern://live/${encodeURIComponent(calendarEventId)}?tab=analysis&t=${t}`;
}

/** The moment a page address names with "t": whole milliseconds, or null for none or anything else. */
export function momentFromQuery(value: string | null): number | null {
  if (value === null || !/^\d{1,10}$/.test(value)) return null;
  return Number(value);
}
