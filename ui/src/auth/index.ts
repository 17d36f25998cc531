/**
 * Signing in: the context that tells screens whether the page is signed in (its token comes
 * from the session store), and the profile and workspace load that follows a sign-in.
 */
export { AuthContext, type AuthContextValue, AuthProvider, useAuth } from './auth-context';
export { useUserAndWorkspaceBootstrap } from './bootstrap';
export { TokensNotKeptNotice } from './tokens-not-kept-notice';
