// Dates and times in the list are always US English, whatever the interface language: that is how the service's
// other screens show them, and a seller comparing the two should see the same text.
const dateFormat = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
const timeFormat = new Intl.DateTimeFormat('en-US', { hour: 'numeric', minute: '2-digit' });
const dayFormat = new Intl.DateTimeFormat('en-US', { weekday: 'short', month: 'short', day: 'numeric' });

/** "Jan 5, 2026" */
export function formatDate(ms: number): string {
  return dateFormat.format(ms);
}

/** "3:05 PM" */
export function formatTime(ms: number): string {
  return timeFormat.format(ms);
}

/** "Mon, Jan 5": a group heading for a day. */
export function formatGroupDay(ms: number): string {
  return dayFormat.format(ms);
}
