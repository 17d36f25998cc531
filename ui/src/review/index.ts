/** The session review: its read, shared by the post-call and summary tabs, and its normalised model. */
export { fetchSessionReview, sessionReviewOptions, useSessionReview } from './session-review';
export {
  NO_SUMMARY,
  PENDING_SUMMARY,
  normaliseAnalysis,
  normaliseReview,
  normaliseSessionReview,
  normaliseSummary,
} from './logic/normalise';
export { REVIEW_POLL_LIMIT, REVIEW_POLL_MS, reviewIsFinal, reviewPollDelay } from './logic/polling';
export { LEVERS } from './logic/types';
export type {
  ActionItem,
  Analysis,
  Chapter,
  Influence,
  Insight,
  InsightType,
  Intelligence,
  IntelligenceSection,
  LeverKey,
  LeverScore,
  Objection,
  Recap,
  Review,
  ReviewStats,
  RosterEntry,
  RosterRole,
  SessionReview,
  SpeakerSegment,
  Summary,
  SummaryObjection,
  Tip,
  TipOutcome,
} from './logic/types';
