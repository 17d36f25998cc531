/**
 * The signed-in session, below the API client: the page-wide auth store (the one place the access token lives),
 * the session record kept across restarts, and the device-token refresh. The API client, the sign-in screens and
 * context, the live streams and analytics all read the token here, and a refreshed token reaches them only
 * through the store.
 */
export { authStore, useAuthStore, type AuthState } from './auth-store';
export { decideTokenAction, isTokenFresh, type TokenAction } from './logic/tokens';
export { sessionFileName } from './logic/session-file-name';
export { refreshAccessToken, retireSession } from './refresh';
export {
  deviceTokenFor,
  readSessionRecord,
  recordSignIn,
  resetSessionRecord,
  SessionRecordStore,
  sessionRecords,
  updateSessionRecord,
  type TokenPersistence,
} from './session-record';
export type { SessionRecord, User, Workspace } from './types';
