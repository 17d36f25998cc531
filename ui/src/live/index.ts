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
