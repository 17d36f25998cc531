/** The session review: its read, shared by the post-call and summary tabs, and its normalised model. */
export { useSessionReview } from './session-review';
export { NO_SUMMARY, normaliseSessionReview, PENDING_SUMMARY } from './logic/normalise';
export { LEVERS } from './logic/types';
export type {
  Analysis,
  Chapter,
  Insight,
  LeverKey,
  Objection,
  Review,
  RosterRole,
  SessionReview,
  Summary,
  Tip,
  TipOutcome,
} from './logic/types';
