/**
 * A meeting while it runs: the live page (transcript, coaching tips, questions to the coach), the watcher that
 * announces a finished meeting's analysis, and the reporting of stream failures.
 */
export { AnalysisReadyWatcher } from './analysis-ready-watcher';
export { LiveSessionPage } from './page/live-session-page';
export {
  forgetReportedStreams,
  shouldReportStreamError,
  streamOpened,
  useStreamErrorReporting,
} from './stream-error-reporting';
export { type Buyer, type CoachingTurn, type StreamingTip } from './logic/types';
export { MarkdownView } from './ask/markdown-view';
export { COACH_AVATAR, MessageView } from './ask/message-view';
export { useCoachingHistory } from './use-coaching-history';
export { mergeTurns } from './logic/coaching-history';
export { useLiveCoaching } from './use-live-coaching';
export { coachingConnection, type CoachingConnection } from './logic/connection-health';
export { ConnectionAnnouncer, useConnectionText } from './connection-status';
