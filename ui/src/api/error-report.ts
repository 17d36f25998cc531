/**
 * Where the transport layers send failures they report (error capture). The analytics client registers itself
 * at page start; until then, and in tests that do not care, reports go nowhere. Kept apart from the analytics
 * client so that the client can use `apiRequest` without a cycle.
 */
export type ErrorReporter = (error: unknown, properties: Record<string, unknown>) => void;

let reporter: ErrorReporter | null = null;

export function setErrorReporter(next: ErrorReporter | null): void {
  reporter = next;
}

export function reportError(error: unknown, properties: Record<string, unknown>): void {
  try {
    reporter?.(error, properties);
  } catch {
    // Reporting never changes what the caller does.
  }
}
