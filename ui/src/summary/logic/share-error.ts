/** A failure status of one of the two share requests (the options read or the send). */
export class ShareRequestError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = 'ShareRequestError';
    this.status = status;
  }
}

/**
 * Whether `error` is a share request's failure status. Besides instances, any object named "ShareRequestError" with
 * a numeric status counts: an error that crossed a module copy or a structured clone loses its prototype.
 */
export function isShareRequestError(error: unknown): error is { name: 'ShareRequestError'; status: number; message?: string } {
  if (error instanceof ShareRequestError) return true;
  if (typeof error !== 'object' || error === null) return false;
  const candidate = error as { name?: unknown; status?: unknown };
  return candidate.name === 'ShareRequestError' && typeof candidate.status === 'number';
}
