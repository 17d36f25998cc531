/**
 * A meeting while it runs: the stream client, the join of its coaching turns with the history, the watcher that
 * announces a finished meeting's analysis, and the reporting of stream failures. The live page loads through
 * live-screen.ts.
 */
export { AnalysisReadyWatcher } from './analysis-ready-watcher';
export {
  forgetReportedStreams,
  shouldReportStreamError,
  streamOpened,
  useStreamErrorReporting,
} from './stream-error-reporting';
export type { Buyer, StreamingTip } from './logic/types';
export { type LiveText, useTipText } from './live-text';
export { joinTurns } from './logic/coaching-history';
export { useLiveCoaching } from './use-live-coaching';
export { coachingConnection, type CoachingConnection } from './logic/connection-health';
export { ConnectionAnnouncer, useConnectionText } from './connection-status';
