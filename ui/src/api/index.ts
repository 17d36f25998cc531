/**
 * The coaching service's HTTP API: the one request path (the session's token, one refresh and retry after a 401), the reads and
 * writes the screens use as query options and functions, the page-wide query cache, and the response types.
 */
export { apiRequest, type ApiRequestOptions, isNetworkFailure, reviewPath } from './api-request';
export {
  activeSessionOptions,
  askCoach,
  coachingHistoryOptions,
  creditsOptions,
  deleteHistoryEntries,
  fetchMe,
  fetchRecordingDownloadUrl,
  fetchWorkspaces,
  historyOptions,
  recordingOptions,
  recordingStreamUrlOptions,
  sessionContextOptions,
  usageOptions,
} from './endpoints';
export { isMeetingId, liveSessionPath } from './meeting-id';
export { createQueryClient } from './query-client';
export type {
  ActiveSession,
  ActiveSessionResponse,
  AskResponse,
  BotStatus,
  CoachingHistoryItem,
  CreditsResponse,
  MeetingRow,
  MeResponse,
  Recording,
  SessionContext,
  UsageResponse,
  WorkspacesResponse,
} from './types';
