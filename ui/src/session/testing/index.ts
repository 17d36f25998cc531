import { authStore } from '../auth-store';

/**
 * For tests: the session as if the page had signed in with `accessToken` (or signed out, with null). Screens and
 * hooks under test never take a token; they find it here, as the transports do.
 */
export function setSessionToken(accessToken: string | null): void {
  authStore.setAccessToken(accessToken);
}
