/** m:ss of a position in the call: whole seconds, minutes not capped at 59. Negative or missing times read 0:00. */
export function clock(ms: number): string {
  const seconds = Math.max(0, Math.floor((Number.isFinite(ms) ? ms : 0) / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** Counts in tab labels and headings are shown with two digits. */
export function twoDigits(count: number): string {
  return String(count).padStart(2, '0');
}
