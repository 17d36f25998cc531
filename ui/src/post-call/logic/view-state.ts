import { LEVERS, type Analysis, type Chapter, type Review } from '../../review';
import type { Moment } from './moments';

export type ViewState =
  | { kind: 'notAvailable' }
  | { kind: 'nothingToReview'; reason: ReasonText }
  | { kind: 'full' };

/** Either a reason key of the reason table, the review's own error text, or the generic "unavailable" line. */
export type ReasonText = { kind: 'reason'; reason: ReasonKey } | { kind: 'error'; text: string } | { kind: 'unavailable' };

export const REASONS = [
  'disabled_by_config',
  'seller_not_identified',
  'seller_no_utterances',
  'buyer_not_identified',
  'no_buyer',
  'no_transcript',
  'llm_error',
] as const;
export type ReasonKey = (typeof REASONS)[number];

export function reasonText(reason: string | null | undefined): ReasonText {
  const known = REASONS.find((r) => r === reason);
  return known ? { kind: 'reason', reason: known } : { kind: 'unavailable' };
}

function hasReviewContent(review: Review): boolean {
  const s = review.stats;
  return (
    [s.durationMs, s.talkRatio, s.questionCount, s.longestMonologueMs].some((v) => v !== null) ||
    review.didWell.length > 0 ||
    review.toImprove.length > 0 ||
    review.influence.composite !== null ||
    LEVERS.some((lever) => review.influence.levers[lever].score !== null)
  );
}

function nothingReason(analysis: Analysis | null, review: Review | null): ReasonText {
  if (review && review.status !== 'completed' && review.reason) {
    if (review.reason === 'llm_error' && review.error) return { kind: 'error', text: review.error };
    return reasonText(review.reason);
  }
  if (analysis && analysis.status !== 'completed' && analysis.reason) return reasonText(analysis.reason);
  return { kind: 'unavailable' };
}

/** Which of the three whole-view states the post-call view is in, decided in this order. */
export function viewState(
  analysis: Analysis | null,
  review: Review | null,
  chapters: readonly Chapter[] | null,
  moments: readonly Moment[],
): ViewState {
  const chapterCount = chapters?.length ?? 0;
  if (!review && !analysis && chapterCount === 0) return { kind: 'notAvailable' };
  const empty = moments.length === 0 && chapterCount === 0;
  if (empty && (review?.status !== 'completed' || !hasReviewContent(review))) {
    return { kind: 'nothingToReview', reason: nothingReason(analysis, review) };
  }
  return { kind: 'full' };
}
