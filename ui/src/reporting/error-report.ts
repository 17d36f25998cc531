/**
 * Where the transport layers send failures they report (error capture). The analytics client registers itself
 * at page start; until then, and in tests that do not care, reports go nowhere. Kept apart from the analytics
 * client so that the client can use `apiRequest`, and the session's refresh can report, without a cycle.
 */
export type ErrorReporter = (error: unknown, properties: Record<string, unknown>) => void;

let reporter: ErrorReporter | null = null;

export function setErrorReporter(next: ErrorReporter | null): void {
  reporter = next;
}

/** The longest text a report carries: response bodies can be large and may hold what the user typed. */
export const REPORTED_TEXT_CHARS = 500;

export function clipReportedText(value: string): string {
  return value.length > REPORTED_TEXT_CHARS ? value.slice(0, REPORTED_TEXT_CHARS) : value;
}

/** The properties with every text cut to the reported length; other values pass unchanged. */
export function clipReportedProperties(properties: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(
    Object.entries(properties).map(([key, value]) => [key, typeof value === 'string' ? clipReportedText(value) : value]),
  );
}

/**
 * The error as it may be reported: the thrown error keeps its whole text for the caller, but its message and stack
 * (which repeats the message) are cut before they leave the page.
 */
export function clipReportedError(error: unknown): unknown {
  if (!(error instanceof Error)) return typeof error === 'string' ? clipReportedText(error) : error;
  const clipped = new Error(clipReportedText(error.message));
  clipped.name = error.name;
  clipped.stack = error.stack === undefined ? undefined : clipReportedText(error.stack);
  return clipped;
}

export function reportError(error: unknown, properties: Record<string, unknown>): void {
  try {
    reporter?.(clipReportedError(error), clipReportedProperties(properties));
  } catch {
    // Reporting never changes what the caller does.
  }
}
