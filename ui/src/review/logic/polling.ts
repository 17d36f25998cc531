import type { SessionReview } from './types';

export const REVIEW_POLL_MS = 15_000;
/** Results and errors together; past this the read is not polled again, whatever it says. */
export const REVIEW_POLL_LIMIT = 40;

/** True once the service has finished both the analysis and the summary, whatever their outcome. */
export function reviewIsFinal(review: SessionReview): boolean {
  const summaryStatus = review.summary.status;
  return review.analysis?.status != null && (summaryStatus === 'completed' || summaryStatus === 'failed');
}

/**
 * When to read the session review again: every 15 s until it is final, and never after 40 answers (results and
 * errors counted together). Before any result, a failed read keeps the poll going.
 */
export function reviewPollDelay(
  data: SessionReview | undefined,
  results: number,
  errors: number,
): number | false {
  if (results + errors >= REVIEW_POLL_LIMIT) return false;
  if (data !== undefined && reviewIsFinal(data)) return false;
  return REVIEW_POLL_MS;
}
