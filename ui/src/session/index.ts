/**
 * The signed-in session, below the API client: the page-wide auth store (the one place the access token lives),
 * the session record kept across restarts, and the start-up, refresh and sign-out that alone write the token.
 * Only the transports (the API request helper, the live stream client, analytics' relay) read the token, when a
 * request or stream leaves; screens ask `useHasAccessToken()` and never see it.
 */
export { authStore, currentAccessToken, useAuthStore, useHasAccessToken, useWorkspaceId } from './auth-store';
export { isTokenFresh } from './logic/tokens';
export { sessionFileName } from './logic/session-file-name';
export { refreshAccessToken, resumeSession, retireSession } from './refresh';
export {
  readSessionRecord,
  recordSignIn,
  resetSessionRecord,
  sessionRecords,
  SessionRecordStore,
  updateSessionRecord,
} from './session-record';
export type { User, Workspace } from './types';
